/*
 * Checks the synthesiser from JSON recipe to finished samples: the shipped clips, the messages for
 * bad recipes, the sound bank, single voices and whole songs. Most voice and music tests render a
 * short recipe through sound() or song() and measure the result with peakOf and
 * crossingsPerSecond, so they state what should be heard and hold no stored samples. Windows are
 * given as sample indices at 44100 per second, so 4410 is 0.1 s, and they usually keep clear of
 * the edges where a note rises or fades. The bank tests write their own recipes to a temporary
 * folder, since a bank reads its clips from disk.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/synth/music.h"
#include "platform/synth/sound_bank.h"
#include "platform/synth/synth.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using synth::Pcm;

fs::path dataDir() {
#ifdef STUDYROOM_SOURCE_DATA_DIR
    return STUDYROOM_SOURCE_DATA_DIR;
#else
    // Without the build's definition the folder is found from this source file, two levels up and
    // then data, which works if __FILE__ resolves from the working directory.
    return fs::path(__FILE__).parent_path().parent_path() / "data";
#endif
}

// The parser throws on malformed text, and also on a file that could not be opened, since it then
// finds no input.
json readJson(const fs::path& file) {
    std::ifstream in(file);
    return json::parse(in);
}

// Looks at samples from up to but not including to. The end is clamped, so the default means the
// rest of the clip, and an empty window gives 0. Widening to int first lets -32768 have a
// magnitude.
int peakOf(const Pcm& pcm, std::size_t from = 0, std::size_t to = SIZE_MAX) {
    int peak = 0;
    to = std::min(to, pcm.samples.size());
    for (std::size_t i = from; i < to; ++i)
        peak = std::max(peak, std::abs(int(pcm.samples[i])));
    return peak;
}

// Sign changes per second: twice the frequency of a clean tone.
double crossingsPerSecond(const Pcm& pcm, std::size_t from, std::size_t to) {
    // Zero counts as positive, so silence has no crossings. The window is not clamped: to must not
    // exceed the number of samples, and must be above from. A 440 Hz tone over one second gives
    // about 880.
    int crossings = 0;
    for (std::size_t i = from + 1; i < to; ++i) {
        if ((pcm.samples[i - 1] < 0) != (pcm.samples[i] < 0)) ++crossings;
    }
    return crossings * double(pcm.sampleRate) / double(to - from);
}

// Skips the bank and its files; the name given here is what an error message would call the
// recipe.
Pcm sound(const std::string& text) {
    return synth::renderSound(json::parse(text), "test.json");
}
Pcm song(const std::string& text) {
    return synth::renderMusic(json::parse(text), "test.json");
}

// A one-instrument song at 60 bpm, so beats are seconds.
std::string sineSong(const std::string& notes, const std::string& extra = "") {
    // extra is pasted between two members of the JSON object, so it must be whole members ending
    // in a comma, such as "normalise":0.8, or the text will not parse.
    return R"({ "bpm": 60, "instruments": { "s": { "osc": "sine",
                "env": { "attack": 0.005, "release": 0.01 } } }, )" +
           extra + R"( "tracks": [ { "instrument": "s", "notes": ")" + notes + R"(" } ] })";
}

// ---- every clip the game ships -------------------------------------------------------------

TEST(SynthData, HasEveryClipTheGameNames) {
    auto bank = synth::SoundBank::fromFolder(dataDir().string());
    // The page numbers its clips by these names before it reads the recipes.
    EXPECT_EQ(synth::SoundBank::namesIn(dataDir().string()), bank.names());
    // Checks presence alone, so adding a clip needs no change here, while renaming or removing a
    // listed one fails.
    for (const char* name : {"knock",
                             "door_open",
                             "door_click",
                             "door_close",
                             "bark",
                             "phone_seize",
                             "fruit",
                             "yes",
                             "munch",
                             "buzz",
                             "swat",
                             "push",
                             "gameover",
                             "clear",
                             "tap",
                             "loop_study",
                             "loop_computer",
                             "loop_angry",
                             "loop_phone",
                             "loop_sleep",
                             "loop_draw",
                             "mom_event",
                             "sister_event",
                             "music_day",
                             "music_father_goosoo",
                             "music_father_club",
                             "music_menu"}) {
        EXPECT_TRUE(bank.has(name)) << name;
    }
}

struct ClipFile {
    std::string name;
    fs::path file;
    bool music;
};

// The list is built before any test runs, so an absent folder is skipped here and does not throw.
std::vector<ClipFile> clipFiles() {
    std::vector<ClipFile> out;
    for (bool music : {false, true}) {
        fs::path folder = dataDir() / (music ? "music" : "sounds");
        if (!fs::is_directory(folder)) continue;
        for (const auto& e : fs::directory_iterator(folder)) {
            if (e.path().extension() == ".json")
                out.push_back({e.path().stem().string(), e.path(), music});
        }
    }
    // Directory order is unspecified; sorting keeps the tests in the same order on each machine.
    std::sort(out.begin(), out.end(), [](auto& a, auto& b) { return a.name < b.name; });
    return out;
}

class SynthDataClip : public testing::TestWithParam<ClipFile> {};

// One render per clip: music takes a while in a debug build.
TEST_P(SynthDataClip, RendersAudibleUnclippedAsLongAsPredictedAndLoopsCleanly) {
    const ClipFile& clip = GetParam();
    auto bank = synth::SoundBank::fromFolder(dataDir().string());
    // Asked before the clip is rendered, so it can be held against the true length below.
    const double predicted = bank.seconds(clip.name);
    const Pcm& pcm = bank.pcm(clip.name);
    const std::size_t n = pcm.samples.size();

    // Must stop the test here: with fewer than 32 samples, n - 32 below would wrap round to a huge
    // index.
    ASSERT_GT(n, 32u);
    EXPECT_GT(peakOf(pcm), 3000) << "too quiet to hear";
    EXPECT_LT(peakOf(pcm), 32767) << "pinned to the int16 limit";
    EXPECT_NEAR(pcm.seconds(), predicted, 1.0 / pcm.sampleRate);

    // The music test comes first so that a song is not handed to parseSound, which expects a
    // recipe of another shape. All music counts as looping.
    bool loops = clip.music || synth::parseSound(readJson(clip.file), clip.file.string()).loop;
    double lo = 0.1, hi = 1.5;  // effects
    // The named tunes must be tried before the general music branch, which would match them too
    // and apply the wrong range.
    if (clip.name == "music_day") {
        lo = 30, hi = 60;
    } else if (clip.name == "music_father_goosoo" || clip.name == "music_father_club") {
        lo = 16, hi = 30;
    } else if (clip.music) {
        lo = 25, hi = 35;
    } else if (loops) {
        lo = 2, hi = 4;
    }
    EXPECT_GE(predicted, lo);
    EXPECT_LE(predicted, hi);

    if (clip.music) {
        // Music keeps playing across the seam, so it cannot be silent there; the step from the
        // last sample back to the loop point must look like any other step of the tune.
        std::vector<int> steps;
        // The samples widen to int before the subtraction, so a jump from one extreme to the other
        // does not overflow.
        for (std::size_t i = 1; i < n; ++i) {
            steps.push_back(std::abs(pcm.samples[i] - pcm.samples[i - 1]));
        }
        // Puts the 99th percentile in its place without a full sort: with 1000 steps it is the one
        // at index 990. Using the largest step would let a single sharp attack excuse a click at
        // the seam.
        std::nth_element(steps.begin(), steps.begin() + steps.size() * 99 / 100, steps.end());
        int typical = steps[steps.size() * 99 / 100];
        // Playback goes from the last sample back to loopStart, not to sample 0, so this is the
        // pair that meets at the seam.
        EXPECT_LE(std::abs(pcm.samples[pcm.loopStart] - pcm.samples[n - 1]), typical);
    } else if (loops) {
        // A sound that repeats while the boy keeps at it fades to nothing at both ends.
        EXPECT_LE(peakOf(pcm, 0, 32), 328);
        EXPECT_LE(peakOf(pcm, n - 32, n), 328);
    }
}

INSTANTIATE_TEST_SUITE_P(Data, SynthDataClip, testing::ValuesIn(clipFiles()),
                         [](const testing::TestParamInfo<ClipFile>& info) {
                             // The file stem becomes part of the test name, so it may hold only
                             // letters, digits and underscores, and must be unique across both
                             // folders.
                             return info.param.name;
                         });

// Uses two banks because one bank keeps what it has rendered and would just be compared with
// itself.
TEST(SynthData, SameRecipeGivesTheSameSamples) {
    auto first = synth::SoundBank::fromFolder(dataDir().string());
    auto second = synth::SoundBank::fromFolder(dataDir().string());
    for (const char* name : {"munch", "loop_sleep", "music_father_club"}) {
        EXPECT_EQ(first.pcm(name).samples, second.pcm(name).samples) << name;
    }
}

// The page renders tunes a few notes a picture: the pieces must add up to the whole, however
// the tune is cut, and a tune begun in pieces and then wanted at once is finished, not restarted.
TEST(SynthData, TuneRenderedInPiecesIsTheWholeTune) {
    auto whole = synth::SoundBank::fromFolder(dataDir().string());
    // One note at a time, an odd size and a larger one, so that the cuts fall in different places
    // in the tune.
    for (std::size_t piece : {1u, 7u, 16u}) {
        auto bank = synth::SoundBank::fromFolder(dataDir().string());
        int pieces = 0;
        // renderSome returns true once the clip is complete, so pieces counts the calls that left
        // work to do. More than one shows that the tune really was cut up.
        while (!bank.renderSome("music_father_club", piece))
            ++pieces;
        EXPECT_GT(pieces, 1) << piece;
        EXPECT_EQ(bank.pcm("music_father_club").samples, whole.pcm("music_father_club").samples)
            << piece;
    }
    auto begun = synth::SoundBank::fromFolder(dataDir().string());
    // Five notes leave the tune unfinished; the pcm call that follows has to complete it to the
    // same samples.
    EXPECT_FALSE(begun.renderSome("music_father_club", 5));
    EXPECT_EQ(begun.pcm("music_father_club").samples, whole.pcm("music_father_club").samples);
    // A short effect is complete after one call, even with the smallest budget.
    EXPECT_TRUE(begun.renderSome("munch", 1));
    // Wanted at once while its mix is half finished (its notes all in, the peak found, part of
    // the samples made): finished from there.
    auto half = synth::SoundBank::fromFolder(dataDir().string());
    const std::size_t all = whole.pcm("music_father_club").samples.size();
    // The budget exceeds the notes in the tune, yet the call must still return false, because the
    // mix has to be finished in later calls.
    ASSERT_FALSE(half.renderSome("music_father_club", 1u << 20));
    // Each call with a budget of one finishes kFinishedPerNote samples. Finding the peak takes one
    // pass over the tune and making the samples another, so stopping at one and a half lengths
    // lands in the middle of the second pass.
    for (std::size_t done = 0; done < all + all / 2; done += synth::SoundBank::kFinishedPerNote)
        ASSERT_FALSE(half.renderSome("music_father_club", 1)) << done;
    EXPECT_EQ(half.pcm("music_father_club").samples, whole.pcm("music_father_club").samples);
}

// The mix finished in pieces of any size is the mix finished at once, normalised or not.
TEST(SynthMix, FinishedInPiecesIsFinishedAtOnce) {
    // The values reach about 2.4 either way, well beyond 1, so the limiting of loud samples is
    // covered as well as the scaling. Every seventh value is zero.
    std::vector<float> mix;
    for (int i = 0; i < 1000; ++i)
        mix.push_back(static_cast<float>(std::sin(i * 0.05) * (i % 7) * 0.4));
    for (double normalise : {0.0, 0.8}) {
        const synth::Pcm once = synth::finishMix(mix, normalise, 1.3, 250);
        // The sizes cover a single sample, uneven cuts, one sample left over (999), an exact fit
        // (1000) and a piece larger than the mix.
        for (std::size_t piece : {1u, 3u, 999u, 1000u, 5000u}) {
            synth::MixFinisher finisher(mix, normalise, 1.3, 250);
            // Starts at 1 because the call that returns true ends the loop without being counted
            // in its body.
            int steps = 1;
            while (!finisher.step(piece))
                ++steps;
            // The result is taken only after step has returned true.
            const synth::Pcm pieces = finisher.take();
            EXPECT_EQ(pieces.samples, once.samples) << normalise << " " << piece;
            EXPECT_EQ(pieces.loopStart, once.loopStart);
            if (piece == 1) {
                // Normalising needs the peak before the first sample can be scaled, so 1000
                // samples are gone over twice, at least 2000 steps of one. Without it a single
                // pass of 1000 will do.
                EXPECT_GE(steps, normalise > 0 ? 2000 : 1000);
            }
        }
    }
}

// ---- bad recipes -----------------------------------------------------------------------------

struct BadRecipe {
    // Also becomes the test's name once its spaces are replaced, so no two cases may share it.
    const char* what;
    bool music;
    const char* text;
    const char* place;    // the JSON pointer the message must name
    const char* problem;  // and a word of what is wrong
};

// Each text is well-formed JSON with one thing wrong, so the expected message is the one reported.
// Some need arithmetic. Bars are four beats, so the line after C4:3 is off the bar, and loopFrom 4
// in a four-beat song is already its end. In the endless track a lasts 128 beats, b 512, c 2048
// and d 8192; at 400 bpm a beat is 0.15 s, so d would last about 1229 s, past the 600 s limit. The
// fault is named at the innermost pattern, where the time runs out.
const BadRecipe kBadRecipes[] = {
    {"no voices", false, R"({})", "/voices", "missing"},
    {"unknown oscillator", false, R"({"voices":[{"osc":"sqare","freq":440,"length":0.1}]})",
     "/voices/0/osc", "unknown oscillator \"sqare\""},
    {"negative length", false, R"({"voices":[{"freq":440,"length":-1}]})", "/voices/0/length",
     "above 0"},
    {"typo in a field", false, R"({"voices":[{"freq":440,"lenght":0.1}]})", "/voices/0/lenght",
     "unknown field"},
    {"not a note", false, R"({"voices":[{"freq":"H4","length":0.1}]})", "/voices/0/freq",
     "not a note name"},
    {"pitched wave without pitch", false, R"({"voices":[{"osc":"saw","length":0.1}]})",
     "/voices/0/freq", "missing"},
    {"duty on a sine", false, R"({"voices":[{"freq":440,"duty":0.3,"length":0.1}]})",
     "/voices/0/duty", "square"},
    {"unknown filter", false,
     R"({"voices":[{"osc":"noise","length":0.1,"filter":{"type":"notch","freq":100}}]})",
     "/voices/0/filter/type", "unknown filter"},
    {"bad filter in a chain", false,
     R"({"voices":[{"osc":"noise","length":0.1,"filter":[{"type":"lowpass","freq":100},
        {"type":"highpass","freq":-5}]}]})",
     "/voices/0/filter/1/freq", "above 0"},
    {"unknown vowel", false,
     R"({"voices":[{"osc":"saw","freq":200,"length":0.1,"filter":{"type":"formant","vowel":"y"}}]})",
     "/voices/0/filter/vowel", "unknown vowel"},
    {"sustain above one", false, R"({"voices":[{"freq":440,"length":0.1,"env":{"sustain":2}}]})",
     "/voices/0/env/sustain", "from 0 to 1, not 2"},
    {"zero repeats", false,
     R"({"voices":[{"freq":440,"length":0.1,"repeat":{"count":0,"every":0.1}}]})",
     "/voices/0/repeat/count", "from 1 to 1000, not 0"},
    {"voice past the clip", false, R"({"length":0.1,"voices":[{"freq":440,"length":0.2}]})",
     "/voices/0", "after the clip's length"},
    {"loop without a length", false, R"({"loop":true,"voices":[{"freq":440,"length":0.2}]})",
     "/length", "loop needs its length"},
    {"absurdly long", false, R"({"length":1e9,"voices":[{"freq":440,"length":0.2}]})", "/length",
     "at most 600"},
    {"loop flag not a bool", false, R"({"loop":1,"length":1,"voices":[{"freq":440,"length":0.2}]})",
     "/loop", "true or false"},

    {"no bpm", true, R"({"instruments":{"s":{}},"tracks":[{"instrument":"s","notes":"C4:1"}]})",
     "/bpm", "missing"},
    {"bad note token", true, R"({"bpm":90,"instruments":{"s":{}},
        "tracks":[{"instrument":"s","notes":"C4:1 H4:1"}]})",
     "/tracks/0/notes", "token 2 \"H4:1\""},
    {"bad length token", true, R"({"bpm":90,"instruments":{"s":{}},
        "tracks":[{"instrument":"s","notes":"C4:1/0"}]})",
     "/tracks/0/notes", "not a length in beats"},
    {"bad token in a later line", true, R"({"bpm":90,"instruments":{"s":{}},
        "tracks":[{"instrument":"s","notes":["C4:1","C4:1 D4:x"]}]})",
     "/tracks/0/notes/1", "token 2"},
    {"bar line off the bar", true, R"({"bpm":90,"instruments":{"s":{}},
        "tracks":[{"instrument":"s","notes":"C4:3 | C4:1"}]})",
     "/tracks/0/notes", "not on a bar"},
    {"unknown instrument", true, R"({"bpm":90,"instruments":{"s":{}},
        "tracks":[{"instrument":"lead","notes":"C4:1"}]})",
     "/tracks/0/instrument", "no instrument named \"lead\""},
    {"unknown pattern", true, R"({"bpm":90,"instruments":{"s":{}},
        "tracks":[{"instrument":"s","notes":"@verse"}]})",
     "/tracks/0/notes", "no pattern named \"verse\""},
    {"pattern playing itself", true, R"({"bpm":90,"instruments":{"s":{}},
        "patterns":{"a":"C4:1 @b","b":"@a"},"tracks":[{"instrument":"s","notes":"@a"}]})",
     "/patterns/b", "play itself"},
    {"tracks of different lengths", true, R"({"bpm":90,"instruments":{"s":{}},
        "tracks":[{"instrument":"s","notes":"C4:4"},{"instrument":"s","notes":"C4:3"}]})",
     "/tracks/1/notes", "lasts 3 beats"},
    {"kit symbol not in the kit", true, R"({"bpm":90,
        "instruments":{"k":{"osc":"noise","length":0.1}},
        "tracks":[{"kit":{"k":"k"},"notes":"k:1 x:1"}]})",
     "/tracks/0/notes", "not in this track's kit"},
    {"kit playing a pitched instrument", true, R"({"bpm":90,"instruments":{"s":{}},
        "tracks":[{"kit":{"k":"s"},"notes":"k:1"}]})",
     "/tracks/0/kit/k", "fixed freq"},
    {"loop point past the end", true, R"({"bpm":90,"loopFrom":4,"instruments":{"s":{}},
        "tracks":[{"instrument":"s","notes":"C4:4"}]})",
     "/loopFrom", "not before the end"},
    {"unknown oscillator in a layer", true, R"({"bpm":90,
        "instruments":{"s":{"layers":[{"osc":"sine"},{"osc":"organ"}]}},
        "tracks":[{"instrument":"s","notes":"C4:1"}]})",
     "/instruments/s/layers/1/osc", "unknown oscillator"},
    {"endless track", true, R"({"bpm":400,"instruments":{"s":{}},
        "patterns":{"a":"C4:64 C4:64","b":"@a @a @a @a","c":"@b @b @b @b","d":"@c @c @c @c"},
        "tracks":[{"instrument":"s","notes":"@d"}]})",
     "/patterns/a", "runs past 600 s"},
};

class SynthBadRecipe : public testing::TestWithParam<BadRecipe> {};

TEST_P(SynthBadRecipe, MessageNamesTheFileAndTheField) {
    const BadRecipe& c = GetParam();
    // Parsed outside the try, so a slip in the test's own JSON is not mistaken for the expected
    // refusal.
    json doc = json::parse(c.text);
    try {
        if (c.music) {
            synth::parseSong(doc, "data/music/bad.json");
        } else {
            synth::parseSound(doc, "data/sounds/bad.json");
        }
        // Reached only if the parser accepted the recipe. An exception of another type is not
        // caught below and fails the test as well.
        FAIL() << "accepted: " << c.what;
    } catch (const synth::RecipeError& e) {
        std::string message = e.what();
        std::string prefix = std::string(c.music ? "data/music/bad.json" : "data/sounds/bad.json") +
                             ": " + c.place + ": ";
        // rfind with position 0 asks whether the message starts with the prefix: file, then JSON
        // pointer, then the problem. Finding the place further on would not be enough.
        EXPECT_EQ(message.rfind(prefix, 0), 0u) << message;
        EXPECT_NE(message.find(c.problem), std::string::npos) << message;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, SynthBadRecipe, testing::ValuesIn(kBadRecipes),
                         [](const testing::TestParamInfo<BadRecipe>& info) {
                             std::string name = info.param.what;
                             for (char& ch : name) {
                                 // Test names allow only letters, digits and underscores, so "no
                                 // bpm" becomes no_bpm. The cast matters because isalnum is
                                 // undefined for negative char values.
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             }
                             return name;
                         });

// ---- the sound bank --------------------------------------------------------------------------

class SynthBankFolder : public testing::Test {
  protected:
    void SetUp() override {
        // The folder carries the test's name, so tests of this fixture do not share files.
        // Anything left by an interrupted run is cleared first, or stray recipes would join the
        // bank.
        root_ = fs::path(testing::TempDir()) /
                ("synth_bank_" +
                 std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(root_);
        fs::create_directories(root_ / "sounds");
        fs::create_directories(root_ / "music");
    }
    void TearDown() override { fs::remove_all(root_); }
    // The path is relative to root_, and its folder must exist; SetUp makes sounds and music. The
    // stream closes at the end of the statement, so the file is complete before a bank reads it.
    void write(const std::string& relative, const std::string& text) {
        std::ofstream(root_ / relative) << text;
    }
    fs::path root_;
};

constexpr const char* kBeep = R"({"voices":[{"freq":440,"length":0.25}]})";

TEST_F(SynthBankFolder, NamesClipsByFileStemAndRendersOnce) {
    write("sounds/beep.json", kBeep);
    write("sounds/readme.txt", "not a recipe");
    write("music/tune.json", sineSong("C4:1 E4:1"));
    // Made before broken.json is written, because fromFolder reads the recipes and would throw on
    // that one.
    auto bank = synth::SoundBank::fromFolder(root_.string());

    EXPECT_EQ(bank.names(), (std::vector<std::string>{"beep", "tune"}));
    // Named from the files alone, before anything is read: a broken recipe changes nothing.
    write("sounds/broken.json", "{");
    EXPECT_EQ(synth::SoundBank::namesIn(root_.string()),
              (std::vector<std::string>{"beep", "broken", "tune"}));
    EXPECT_TRUE(bank.has("beep"));
    // The text file is passed over because of its extension, and so is never parsed.
    EXPECT_FALSE(bank.has("readme"));
    EXPECT_DOUBLE_EQ(bank.seconds("beep"), 0.25);
    // Two one-beat notes at 60 bpm last two seconds.
    EXPECT_DOUBLE_EQ(bank.seconds("tune"), 2.0);
    const Pcm& first = bank.pcm("beep");
    // The same address shows that the second call hands back the stored clip and does not render
    // it again.
    EXPECT_EQ(&first, &bank.pcm("beep"));
    // 0.25 s at 44100 samples a second.
    EXPECT_EQ(first.samples.size(), 11025u);
}

TEST_F(SynthBankFolder, UnknownNameIsOutOfRange) {
    write("sounds/beep.json", kBeep);
    auto bank = synth::SoundBank::fromFolder(root_.string());
    // An unknown name throws from both calls; neither falls back to silence or to a length of
    // zero.
    EXPECT_THROW(bank.pcm("boop"), std::out_of_range);
    EXPECT_THROW(bank.seconds("boop"), std::out_of_range);
}

TEST_F(SynthBankFolder, MalformedJsonNamesFileAndLine) {
    write("sounds/beep.json", kBeep);
    // The stray comma after 440 is on the third line of the text, the line the message has to
    // name. The sound recipe beside it must not hide the fault.
    write("sounds/broken.json", "{\n  \"voices\": [\n    { \"freq\": 440, }\n  ]\n}\n");
    try {
        synth::SoundBank::fromFolder(root_.string());
        FAIL() << "accepted broken JSON";
    } catch (const synth::RecipeError& e) {
        std::string message = e.what();
        EXPECT_NE(message.find((root_ / "sounds" / "broken.json").string()), std::string::npos)
            << message;
        EXPECT_NE(message.find("line 3"), std::string::npos) << message;
    }
}

TEST_F(SynthBankFolder, RecipeErrorsSurfaceWhenTheBankIsMade) {
    write("music/tune.json",
          R"({"bpm":90,"instruments":{"s":{}},"tracks":[{"instrument":"s","notes":"C9:1 Q:1"}]})");
    // The second token is no note. The error has to come from fromFolder itself, before any clip
    // is asked for, so a bad recipe shows when the bank is made and not when the tune is first
    // played.
    try {
        synth::SoundBank::fromFolder(root_.string());
        FAIL() << "accepted a bad token";
    } catch (const synth::RecipeError& e) {
        std::string message = e.what();
        EXPECT_EQ(
            message.rfind((root_ / "music" / "tune.json").string() + ": /tracks/0/notes: ", 0), 0u)
            << message;
    }
}

// Clips are looked up by name alone, with no folder, so the same stem in both folders would be
// ambiguous. The message must give the path as well as the name.
TEST_F(SynthBankFolder, SameNameInSoundsAndMusicIsRefused) {
    write("sounds/theme.json", kBeep);
    write("music/theme.json", sineSong("C4:1"));
    try {
        synth::SoundBank::fromFolder(root_.string());
        FAIL() << "accepted two clips named theme";
    } catch (const synth::RecipeError& e) {
        std::string message = e.what();
        EXPECT_NE(message.find("theme"), std::string::npos) << message;
        EXPECT_NE(message.find((root_ / "sounds" / "theme.json").string()), std::string::npos)
            << message;
    }
}

TEST(SynthBank, MissingDataFolderIsAnError) {
    // An absent folder is refused, not read as a bank with no clips.
    EXPECT_THROW(synth::SoundBank::fromFolder("/no/such/studyroom/data"), synth::RecipeError);
}

// ---- the synthesiser -------------------------------------------------------------------------

TEST(SynthNotes, GiveEqualTemperedFrequencies) {
    // Each semitone is a factor of the twelfth root of two from A4 at 440 Hz: C4 is nine below,
    // 440 / 2^(9/12) = 261.63. The result is dereferenced unchecked, so these names must be valid.
    EXPECT_NEAR(*synth::noteFrequency("A4"), 440.0, 1e-9);
    EXPECT_NEAR(*synth::noteFrequency("C4"), 261.6256, 1e-3);
    EXPECT_NEAR(*synth::noteFrequency("F#3"), 184.9972, 1e-3);
    EXPECT_NEAR(*synth::noteFrequency("Bb2"), 116.5409, 1e-3);
    EXPECT_NEAR(*synth::noteFrequency("A#2"), *synth::noteFrequency("Bb2"), 1e-9);
    // A name needs a capital letter from A to G, perhaps one sharp or flat, and a single-digit
    // octave. H4, a4, A10 and C-1 each break one of these, and A# and Cb have no octave.
    for (const char* bad : {"", "A", "H4", "a4", "A10", "A#", "C-1", "Cb", "E#x4"}) {
        EXPECT_FALSE(synth::noteFrequency(bad)) << bad;
    }
}

TEST(SynthVoice, OscillatorsPlayTheirPitch) {
    for (const char* osc : {"sine", "square", "triangle", "saw"}) {
        Pcm pcm =
            sound(std::string(R"({"voices":[{"osc":")") + osc + R"(","freq":"A4","length":1}]})");
        // Measures from 0.1 s to 0.9 s, away from the rise and the fade. A4 at 440 Hz crosses zero
        // 880 times a second whatever the shape of the wave.
        EXPECT_NEAR(crossingsPerSecond(pcm, 4410, 39690), 880, 10) << osc;
    }
}

TEST(SynthVoice, SquareDutyIsThePartOfEachCycleAboveZero) {
    // At 441 Hz a cycle is exactly 100 samples, so a duty of 0.25 is 25 positive samples in each.
    // Leaving out 4410 samples at both ends, 8820 in all, keeps the envelope out of the count. The
    // tolerance covers duties such as 0.125 that do not fall on a whole sample.
    for (double duty : {0.125, 0.25, 0.5, 0.75}) {
        Pcm pcm = sound(R"({"voices":[{"osc":"square","freq":441,"length":1,"duty":)" +
                        std::to_string(duty) + "}]}");
        std::size_t high = std::count_if(pcm.samples.begin() + 4410, pcm.samples.end() - 4410,
                                         [](std::int16_t s) { return s > 0; });
        EXPECT_NEAR(double(high) / double(pcm.samples.size() - 8820), duty, 0.02) << duty;
    }
}

TEST(SynthVoice, SweepsAndVibratoMoveThePitch) {
    Pcm sweep = sound(R"({"voices":[{"freq":200,"to":800,"slide":0.5,"length":1}]})");
    // 200 Hz rising to 800 Hz over 0.5 s averages 230 Hz over its first 0.1 s...
    EXPECT_NEAR(crossingsPerSecond(sweep, 0, 4410), 461, 20);
    EXPECT_NEAR(crossingsPerSecond(sweep, 26460, 44100), 1600, 20);  // ...and then holds 800 Hz

    Pcm steady = sound(R"({"voices":[{"freq":1000,"length":1}]})");
    Pcm wobbly = sound(R"({"voices":[{"freq":1000,"length":1,"vibrato":{"rate":4,"depth":2}}]})");
    // Two semitones either way at 4 Hz: highest at 0.3125 s, lowest at 0.4375 s.
    EXPECT_NEAR(crossingsPerSecond(steady, 0, 44100), 2000, 10);
    // Each window is 0.05 s wide and centred on an extreme, for instance 0.3125 s at sample 13781.
    // Two semitones up from 1000 Hz is about 1122 Hz, or 2245 crossings, and two down about 891
    // Hz, or 1782. The limits are looser because the pitch moves within the window.
    EXPECT_GT(crossingsPerSecond(wobbly, 12679, 14884), 2150);
    EXPECT_LT(crossingsPerSecond(wobbly, 18191, 20396), 1850);
}

TEST(SynthVoice, NoiseIsSeededAndRepeatable) {
    const char* recipe = R"({"voices":[{"osc":"noise","length":0.2,"seed":%d},
                                       {"osc":"pink","length":0.2,"seed":%d}]})";
    auto make = [&](int seed) {
        char text[256];
        // One seed fills both the noise and the pink voice. The buffer must hold the whole recipe,
        // since snprintf would cut a longer one short and leave broken JSON.
        std::snprintf(text, sizeof text, recipe, seed, seed);
        return sound(text).samples;
    };
    // Two separate renders with one seed must agree sample for sample, and another seed must
    // change them.
    EXPECT_EQ(make(3), make(3));
    EXPECT_NE(make(3), make(4));
    EXPECT_GT(peakOf(sound(R"({"voices":[{"osc":"pink","length":0.2}]})")), 3000);
}

TEST(SynthVoice, LowpassTakesTheHissOutOfNoise) {
    // Divides the total step between samples by the total level, so loudness cancels out and only
    // the share of high frequencies counts. Samples alternating between 100 and -100 give about 2,
    // a steady level gives 0. A silent clip would divide zero by zero.
    auto roughness = [](const Pcm& pcm) {
        double sum = 0, level = 0;
        for (std::size_t i = 1; i < pcm.samples.size(); ++i) {
            sum += std::abs(pcm.samples[i] - pcm.samples[i - 1]);
            level += std::abs(pcm.samples[i]);
        }
        return sum / level;
    };
    // Left open inside the voice object, so that each use can add a filter or nothing before
    // closing the brackets.
    const std::string base = R"({"normalise":0.5,"voices":[{"osc":"noise","length":0.5)";
    double raw = roughness(sound(base + "}]}"));
    double low = roughness(sound(base + R"(,"filter":{"type":"lowpass","freq":500}}]})"));
    double gentle = roughness(sound(base + R"(,"filter":{"type":"lowpass1","freq":500}}]})"));
    double high = roughness(sound(base + R"(,"filter":{"type":"highpass","freq":8000}}]})"));
    // The lowpass must smooth the noise much more than lowpass1 at the same cutoff, hence a fifth
    // against a half.
    EXPECT_LT(low, raw / 5);
    EXPECT_LT(gentle, raw / 2);
    EXPECT_GT(high, raw);
}

TEST(SynthVoice, BandpassAndFormantKeepTheirBand) {
    // A saw at 100 Hz has every harmonic; a narrow band at 1 kHz should leave mostly the 10th.
    Pcm band = sound(
        R"({"normalise":0.5,"voices":[{"osc":"saw","freq":100,"length":1,
            "filter":{"type":"bandpass","freq":1000,"q":8}}]})");
    // The tenth harmonic is 1000 Hz, so 2000 crossings. The tolerance is wide because the
    // neighbours at 900 and 1100 Hz are weakened, not removed.
    EXPECT_NEAR(crossingsPerSecond(band, 4410, 44100), 2000, 150);
    Pcm ah = sound(
        R"({"normalise":0.5,"voices":[{"osc":"saw","freq":100,"length":1,
            "filter":{"type":"formant","vowel":"a"}}]})");
    Pcm ee = sound(
        R"({"normalise":0.5,"voices":[{"osc":"saw","freq":100,"length":1,
            "filter":{"type":"formant","vowel":"i"}}]})");
    // "ee" has its first formant far lower than "ah".
    EXPECT_GT(crossingsPerSecond(ah, 4410, 44100), crossingsPerSecond(ee, 4410, 44100));
}

TEST(SynthVoice, EnvelopeStartsAndEndsAtSilence) {
    Pcm pcm = sound(R"({"gain":0.5,"voices":[{"osc":"square","freq":300,"length":0.5,
        "env":{"attack":0.05,"decay":0.1,"sustain":0.5,"release":0.1}}]})");
    const std::size_t n = pcm.samples.size();
    EXPECT_EQ(pcm.samples.front(), 0);
    // The attack takes 0.05 s, 2205 samples, so the first 200 are still near the bottom of the
    // rise. Attack and decay end at 0.15 s, sample 6615, and the sustain window below starts well
    // after that at 8820.
    EXPECT_LT(peakOf(pcm, 0, 200), peakOf(pcm, 2205, 4410) / 5);  // still rising
    // Sustain sits at half the level of the peak after the attack.
    EXPECT_NEAR(double(peakOf(pcm, 8820, 13230)) / peakOf(pcm, 2000, 2300), 0.5, 0.06);
    EXPECT_LT(peakOf(pcm, n - 100, n), 100);
}

TEST(SynthVoice, RepeatsAndOffsetsPlaceEveryHit) {
    Pcm knock = sound(R"({"length":1,"voices":[{"freq":200,"start":0.1,"length":0.05,
        "repeat":{"count":3,"every":0.3,"gain":0.5}}]})");
    // The knocks start at 0.1, 0.4 and 0.7 s, samples 4410, 17640 and 30870, and each lasts 2205
    // samples. Before the first there must be exact silence.
    EXPECT_EQ(peakOf(knock, 0, 4410), 0);
    int first = peakOf(knock, 4410, 6615), second = peakOf(knock, 17640, 19845),
        third = peakOf(knock, 30870, 33075);
    EXPECT_GT(third, 0);
    // The repeat gain builds up from hit to hit: 1, then 0.5, then 0.25.
    EXPECT_NEAR(double(second) / first, 0.5, 0.05);
    EXPECT_NEAR(double(third) / first, 0.25, 0.05);
    EXPECT_EQ(peakOf(knock, 6700, 17600), 0);  // quiet between knocks

    auto recipe = synth::parseSound(json::parse(R"({"voices":[{"freq":200,"start":0.1,"length":0.05,
            "repeat":{"count":3,"every":0.3}}]})"),
                                    "test.json");
    // With no length given, the clip ends with its last repeat: 0.1 + 2 * 0.3 + 0.05 = 0.75 s.
    EXPECT_DOUBLE_EQ(recipe.seconds(), 0.75);
}

TEST(SynthVoice, LoopingVoiceCarriesOnFromTheStart) {
    Pcm pcm = sound(R"({"loop":true,"length":1,"voices":[{"freq":300,"start":0.8,"length":0.4,
        "env":{"attack":0,"release":0}}]})");
    // The voice runs from 0.8 s to 1.2 s in a clip of 1 s. The clip keeps its length, and the last
    // 0.2 s, 8820 samples, is laid over the start. Without loop, a voice that ends after the
    // clip's length is refused.
    ASSERT_EQ(pcm.samples.size(), 44100u);
    EXPECT_GT(peakOf(pcm, 0, 8000), 20000);       // the tail, 0.2 s of it
    EXPECT_EQ(peakOf(pcm, 9000, 35000), 0);       // nothing in the middle
    EXPECT_GT(peakOf(pcm, 35500, 44100), 20000);  // the head
}

TEST(SynthVoice, NormaliseSetsThePeakAndSoftClipNeverWraps) {
    Pcm quiet = sound(R"({"normalise":0.5,"voices":[{"freq":440,"length":0.3,"gain":0.01}]})");
    // The voice's tiny gain does not matter, as the peak is scaled to half of 32767.
    EXPECT_NEAR(peakOf(quiet), 16384, 40);

    Pcm loud = sound(R"({"gain":16,"voices":[{"osc":"saw","freq":440,"length":0.3,"gain":16},
        {"osc":"square","freq":220,"length":0.3,"gain":16}]})");
    // Finds the two extremes separately, because a value wrapped round would show up as a wrong
    // sign and peakOf would hide it.
    int high = *std::max_element(loud.samples.begin(), loud.samples.end());
    int low = *std::min_element(loud.samples.begin(), loud.samples.end());
    EXPECT_LE(high, 32767);
    // The lower limit is -32767 and not -32768, so both sides are limited alike.
    EXPECT_GE(low, -32767);
    EXPECT_GT(high, 30000);  // loud, but bent rather than wrapped round to negative
    EXPECT_LT(low, -30000);
}

// ---- music -----------------------------------------------------------------------------------

TEST(SynthMusic, LengthComesFromTheBeats) {
    // D4, E4 and F4 take the half beat of C4, so the first bar is 4 * 0.5 + 1.5 + 0.5 = 4 beats.
    // The rest after A4:2 lasts two, and 0.75 + 0.25 + 3 fills the third bar, for 12 in all. At 60
    // bpm that is also 12 seconds.
    auto parsed = synth::parseSong(
        json::parse(sineSong("C4:1/2 D4 E4 F4 G4:1.5 r:1/2 | A4:2 r | B4:3/4 C5:1/4 r:3")),
        "test.json");
    EXPECT_DOUBLE_EQ(parsed.beats, 12);  // a token without a length keeps the one before
    EXPECT_DOUBLE_EQ(parsed.seconds(), 12);
    EXPECT_EQ(synth::renderMusic(parsed).samples.size(), 12u * 44100);
}

TEST(SynthMusic, NotesPlayTheirPitchAndRestsAreSilent) {
    Pcm pcm = song(sineSong("A4:1 r:1 A5:1 C4+E4+G4:1", R"("normalise":0.8,)"));
    EXPECT_NEAR(crossingsPerSecond(pcm, 4410, 39690), 880, 10);
    // Starts 0.05 s into the rest, which leaves the 0.01 s release of A4 time to die away.
    EXPECT_EQ(peakOf(pcm, 44100 + 2205, 88200), 0);
    EXPECT_NEAR(crossingsPerSecond(pcm, 88200 + 4410, 132300 - 4410), 1760, 15);
    // Three pitches at once have no single crossing rate, so for the chord only its loudness is
    // checked.
    EXPECT_GT(peakOf(pcm, 132300 + 4410, 176400 - 4410), 10000);
}

TEST(SynthMusic, TrackTransposeAndKitHits) {
    Pcm up = song(R"({"bpm":60,"instruments":{"s":{"osc":"sine"}},
        "tracks":[{"instrument":"s","transpose":12,"notes":"A3:1"}]})");
    // Twelve semitones up from A3 is A4, 440 Hz.
    EXPECT_NEAR(crossingsPerSecond(up, 4410, 39690), 880, 10);

    Pcm drums = song(R"({"bpm":60,"instruments":{"tom":{"osc":"sine","freq":150,"length":0.2}},
        "tracks":[{"kit":{"t":"tom"},"notes":"t:1/2 r:1/2 t:1"}]})");
    // The window ends at 8000, inside the hit's 0.2 s or 8820 samples. 150 Hz gives 300 crossings
    // a second.
    EXPECT_NEAR(crossingsPerSecond(drums, 441, 8000), 300, 10);
    EXPECT_EQ(peakOf(drums, 9261, 44100), 0);  // each hit lasts its own 0.2 s
    // The half-beat hit and half-beat rest add up to one beat, so the second hit falls at 44100
    // whatever the length of the first.
    EXPECT_GT(peakOf(drums, 44100, 50000), 10000);
}

TEST(SynthMusic, TailsWrapToTheLoopPointNotTheIntro) {
    // One silent intro beat, then a loop of two beats whose last note rings past the end.
    Pcm pcm = song(R"({"bpm":60,"loopFrom":1,
        "instruments":{"s":{"osc":"sine","length":1.5,"env":{"attack":0.01,"release":0.01}}},
        "tracks":[{"instrument":"s","notes":"r:1 r:1 A4:1"}]})");
    // A4 starts at beat 2 and rings for 1.5 s, half a second past the end, yet the song stays
    // three beats long.
    ASSERT_EQ(pcm.samples.size(), 3u * 44100);
    EXPECT_EQ(pcm.loopStart, 44100u);
    EXPECT_EQ(peakOf(pcm, 0, 44100), 0);
    // The overhang of 22050 samples is laid from the loop point, 44100 to 66150. It must sound
    // there, leave the intro silent, and be gone by the second window, which starts a little after
    // it ends.
    EXPECT_GT(peakOf(pcm, 44100, 44100 + 20000), 10000);
    EXPECT_EQ(peakOf(pcm, 44100 + 23000, 88200), 0);
}

TEST(SynthMusic, GlideSlidesFromTheNoteBefore) {
    Pcm pcm = song(R"({"bpm":60,"instruments":{"s":{"osc":"sine","glide":0.5}},
        "tracks":[{"instrument":"s","notes":"A4:1 A5:1"}]})");
    // Just after the change the pitch is still near A4, and it reaches A5 half a second on.
    EXPECT_LT(crossingsPerSecond(pcm, 44100, 44100 + 4410), 1200);
    // Starts 0.6 s after the change, when the half-second glide is over, and stops short of the
    // end of the note. A5 at 880 Hz gives 1760 crossings.
    EXPECT_NEAR(crossingsPerSecond(pcm, 44100 + 26460, 88200 - 2205), 1760, 15);
}

TEST(SynthMusic, SamePatternsGiveTheSameBarsAsWrittenOut) {
    // The pattern begins with an explicit length, so its second playing does not depend on the
    // one-beat length left by G4 and both versions place the same notes.
    Pcm patterned = song(sineSong("@a @a", R"("patterns":{"a":"C4:1/2 E4 G4:1"},)"));
    Pcm written = song(sineSong("C4:1/2 E4 G4:1 C4:1/2 E4 G4:1"));
    EXPECT_EQ(patterned.samples, written.samples);
}

}  // namespace
