// The window's sound on SDL's dummy device: one channel per source that plays its own clip,
// restarts on the same channel, stop and pause per source, volumes and the master volume,
// requests made before the engine is attached, and a silent run without a device.
#ifdef STUDYROOM_HAVE_SDL

#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "platform/sdl/sdl_audio.h"
#include "platform/synth/sound_bank.h"
#include "tests/engine_fixture.h"

namespace {

using platform::sdl::SdlAudio;

// Passing -1 makes SDL_mixer return a count over all channels. A paused channel still counts as
// playing here, which the pause checks below depend on.
int playingChannels() {
    return Mix_Playing(-1);
}

int pausedChannels() {
    return Mix_Paused(-1);
}

// The volume of the one channel that plays, or -1.
int playingVolume() {
    // If several channels play, the last one found wins, so callers keep a single source playing.
    // Passing -1 to Mix_AllocateChannels and Mix_Volume only reads the current values and changes
    // nothing.
    int found = -1;
    for (int c = 0; c < Mix_AllocateChannels(-1); ++c)
        if (Mix_Playing(c)) found = Mix_Volume(c, -1);
    return found;
}

// Prepares a data folder with three clip recipes, builds the sound on the chosen SDL driver and
// looks up the clips. It stops short of attaching the engine, so that a test can make requests
// before ready() is called.
struct AudioFixture : testing_support::EngineFixture {
    explicit AudioFixture(const char* driver = "dummy") {
        // The hint has to be set before SdlAudio is built, because SDL picks its driver when audio
        // is opened.
        SDL_SetHint(SDL_HINT_AUDIODRIVER, driver);
        for (const char* clip : {"loop_study", "loop_draw", "tap"})
            std::filesystem::copy_file(
                std::string(STUDYROOM_SOURCE_DATA_DIR) + "/sounds/" + clip + ".json",
                dataDir + "/sounds/" + clip + ".json");
        // The recipes must be in the folder by now, since the constructor already reads them: a
        // broken one makes it throw, as the last test shows.
        sound = std::make_unique<SdlAudio>(dataDir, log);
        study = engine->clip("loop_study");
        draw = engine->clip("loop_draw");
        tap = engine->clip("tap");
    }
    ~AudioFixture() {
        // Released by hand so that the sound is gone before the driver hint is reset. The engine
        // and the log belong to the base class and outlive it.
        sound.reset();
        SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    }
    // After these two calls a play() is heard at once, so tests that start with ready() count
    // channels without calling update().
    void ready() {
        sound->attach(*engine);
        sound->finishLoading();
    }
    std::unique_ptr<SdlAudio> sound;
    core::Clip study, draw, tap;
};

TEST(SdlAudio, EachSourceKeepsOneChannelForItsOwnClip) {
    AudioFixture f;
    // Without a device no channel would ever play, so the counts below would mean nothing and the
    // test ends here.
    ASSERT_FALSE(f.sound->silent());
    f.ready();
    f.sound->play(1, f.study, 1, true);
    EXPECT_EQ(playingChannels(), 1);
    f.sound->play(1, f.draw, 1, true);  // starts over on the same channel
    EXPECT_EQ(playingChannels(), 1);
    f.sound->play(2, f.study, 1, true);
    EXPECT_EQ(playingChannels(), 2);
    f.sound->stop(1);
    EXPECT_EQ(playingChannels(), 1);
    f.sound->pause(2);
    EXPECT_EQ(pausedChannels(), 1);
    // Source 1 was stopped above, so the one channel left is source 2's. Its paused clip is
    // replaced, not joined by a second one: paused falls to 0 and playing stays at 1.
    f.sound->play(2, f.study, 1, true);  // playing again after a pause starts afresh
    EXPECT_EQ(pausedChannels(), 0);
    EXPECT_EQ(playingChannels(), 1);
}

TEST(SdlAudio, StopAlsoEndsTheSourcesOneShots) {
    AudioFixture f;
    f.ready();
    f.sound->play(1, f.study, 1, true);
    f.sound->playOneShot(1, f.draw, 1);
    f.sound->playOneShot(2, f.draw, 1);
    // Source 1 holds two channels, its loop and its one-shot, and source 2 holds one. Stopping
    // source 1 must end both of its own and leave the other, so 3 becomes 1.
    EXPECT_EQ(playingChannels(), 3);
    f.sound->stop(1);
    EXPECT_EQ(playingChannels(), 1);
}

TEST(SdlAudio, VolumesGoToTheMixerScale) {
    AudioFixture f;
    f.ready();
    f.sound->play(1, f.study, 0.5f, true);
    // MIX_MAX_VOLUME is 128, so a volume of 0.5 becomes 64.
    EXPECT_EQ(playingVolume(), 64);
    f.sound->setVolume(1, 1.0f);
    EXPECT_EQ(playingVolume(), MIX_MAX_VOLUME);
    f.sound->setVolume(1, 0.0f);
    // A result of 0 and not -1 shows that the channel still plays: turning a source down to
    // nothing does not stop it.
    EXPECT_EQ(playingVolume(), 0);
    f.sound->setMasterVolume(0.0f);
    EXPECT_EQ(Mix_MasterVolume(-1), 0);
    f.sound->setMasterVolume(1.0f);
    EXPECT_EQ(Mix_MasterVolume(-1), MIX_MAX_VOLUME);
}

TEST(SdlAudio, RequestsBeforeTheEngineIsAttachedAreCarriedOut) {
    AudioFixture f;
    f.sound->play(1, f.study, 1, true);
    f.sound->play(2, f.draw, 1, true);
    f.sound->stop(2);
    // Nothing may play before the engine is attached. The stop cancels source 2's waiting request,
    // so only source 1 is left to start later.
    EXPECT_EQ(playingChannels(), 0);
    f.ready();
    f.sound->update(0);
    EXPECT_EQ(playingChannels(), 1);
}

TEST(SdlAudio, AClipAskedForWhileItIsMadeStartsOnceReady) {
    AudioFixture f;
    // Here the engine is attached but loading has not been finished, so the requests wait for
    // their clips and not for the engine.
    f.sound->attach(*f.engine);
    f.sound->play(1, f.study, 1, true);
    f.sound->play(2, f.draw, 1, true);
    f.sound->stop(2);  // changed its mind before the clip was there
    f.sound->finishLoading();
    f.sound->update(0);
    EXPECT_EQ(playingChannels(), 1);
}

TEST(SdlAudio, ClipLengthsComeFromTheRecipes) {
    AudioFixture f;
    f.ready();
    // A second bank read from the same folder supplies the expected lengths, so the test holds no
    // figures that would go stale when a recipe is edited.
    synth::SoundBank bank = synth::SoundBank::fromFolder(f.dataDir);
    EXPECT_DOUBLE_EQ(f.sound->clipSeconds(f.study), bank.seconds("loop_study"));
    EXPECT_DOUBLE_EQ(f.sound->clipSeconds(f.tap), bank.seconds("tap"));
    EXPECT_EQ(f.sound->clipSeconds(f.engine->clip("no_such_clip")), 0.0);
}

TEST(SdlAudio, WithoutADeviceItRunsSilentAndSaysSoOnce) {
    // SDL has no driver of this name, so opening the device fails and the sound falls back to
    // silence.
    AudioFixture f("no_such_driver");
    EXPECT_TRUE(f.sound->silent());
    f.ready();
    f.sound->play(1, f.study, 1, true);
    f.sound->playOneShot(2, f.tap, 1);
    f.sound->stop(1);
    // Clip lengths must still be right without a device, since they come from the recipes and not
    // from playback.
    EXPECT_GT(f.sound->clipSeconds(f.study), 0.0);
    int lines = 0;
    for (const auto& l : f.log.lines())
        lines += l.find("no sound device") != std::string::npos;
    EXPECT_EQ(lines, 1);
}

TEST(SdlAudio, ABrokenRecipeStopsStartUpNamingItsFile) {
    // The plain engine fixture is used because AudioFixture would build its own SdlAudio before
    // the broken file could be written.
    testing_support::EngineFixture f;
    f.writeFile("sounds/bad.json", "{ not json");
    try {
        SdlAudio sound(f.dataDir, f.log);
        // FAIL() returns from the test, so the handler below runs only when the constructor
        // throws.
        FAIL() << "a broken recipe was accepted";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("bad.json"), std::string::npos) << e.what();
    }
}

}  // namespace

#endif  // STUDYROOM_HAVE_SDL
