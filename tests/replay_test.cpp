// Recorded days: they play back to their outcome, a change of one input or of the claim is
// found, and the reader refuses every file that is not a whole replay of this game, saying where.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "app/session/replay_day.h"
#include "app/session/replay_shelf.h"
#include "core/log.h"
#include "core/memory_storage.h"
#include "replay/day_state.h"
#include "replay/format.h"
#include "replay/version.h"
#include "state/game_state.h"
#include "tests/replay_days/record_day.h"
#include "tests/store_files.h"

namespace {

using app::DayCheck;
using replay::Replay;

// Plays the day again from its start and inputs, then compares what it reaches with the outcome
// the replay claims.
DayCheck check(const Replay& r) {
    return app::replayDay(r, STUDYROOM_SOURCE_DATA_DIR, game::registerGame);
}

// A day long enough to have inputs of every kind, lost or cut off at 4000 frames.
const Replay& endlessDay() {
    // The day is played once, on the first call, and then shared by the tests. It is const, so a
    // test that wants to alter it must edit a copy.
    static const Replay day = replay_days::recordDay(10, 11, 4000);
    return day;
}

TEST(Replay, RecordedDaysPlayBackToTheirOutcome) {
    // The first four days have 20000 frames in which to end. The last is cut off at 300 on
    // purpose, to cover a day that is still going.
    struct Case {
        int stage;
        std::uint64_t seed;
        std::int64_t steps;
    } cases[] = {{1, 5, 20000}, {3, 6, 20000}, {7, 8, 20000}, {10, 9, 20000}, {2, 12, 300}};
    for (const Case& c : cases) {
        SCOPED_TRACE("stage " + std::to_string(c.stage) + " seed " + std::to_string(c.seed));
        Replay day = replay_days::recordDay(c.stage, c.seed, c.steps);
        // A day without inputs would prove little about playing inputs back.
        ASSERT_FALSE(day.inputs.empty());
        // Through the file, as another build would read it.
        replay::ReadResult read = replay::readReplay(replay::writeReplay(day));
        ASSERT_TRUE(read.replay) << read.error;
        DayCheck result = check(*read.replay);
        EXPECT_EQ(result.verdict, DayCheck::Verdict::Matches) << result.message;
        // The comparison is with the day as recorded, not as read back, so an outcome changed on
        // its way through the text would show up here.
        EXPECT_EQ(result.replayed, day.outcome);
        if (c.steps == 300) {
            EXPECT_EQ(day.outcome.ending, replay::Outcome::Ending::Unfinished);
        }
    }
}

TEST(Replay, AFileReadsBackAsTheSameReplay) {
    const std::string text = replay::writeReplay(endlessDay());
    replay::ReadResult read = replay::readReplay(text);
    ASSERT_TRUE(read.replay) << read.error;
    // Comparing the texts covers every field that is written, including those the two checks below
    // don't name.
    EXPECT_EQ(replay::writeReplay(*read.replay), text);
    EXPECT_EQ(read.replay->inputs.size(), endlessDay().inputs.size());
    EXPECT_EQ(read.replay->outcome, endlessDay().outcome);
}

TEST(Replay, EveryKindOfInputIsRecorded) {
    // The array is indexed by the numeric value of the input kind, so it must grow if a kind is
    // added. Keys aren't asked for, because DayPlayer sends only pointer positions, clicks and
    // touches.
    bool seen[4] = {};
    for (const replay::InputRecord& in : endlessDay().inputs)
        seen[static_cast<int>(in.event.kind)] = true;
    EXPECT_TRUE(seen[static_cast<int>(core::InputEvent::Kind::Pointer)]);
    EXPECT_TRUE(seen[static_cast<int>(core::InputEvent::Kind::Click)]);
    EXPECT_TRUE(seen[static_cast<int>(core::InputEvent::Kind::Touch)]);
}

TEST(Replay, OneInputMovedByOneStepGivesAnotherOutcome) {
    Replay moved = endlessDay();
    // The first press on a button whose next input comes later than the step after it.
    std::size_t i = 0;
    // Moving the input must not make it share a step with the next one. With a press at step 40, a
    // next input at 41 is skipped, while one at 42 will do, since 41 still comes before it. The
    // bound on i + 1 guarantees there is a next input to look at.
    while (i + 1 < moved.inputs.size() &&
           (moved.inputs[i].event.kind == core::InputEvent::Kind::Touch ||
            moved.inputs[i + 1].step <= moved.inputs[i].step + 1))
        ++i;
    // Without this, a day that has no such gap would end the search on its last input and test
    // something else.
    ASSERT_LT(i + 1, moved.inputs.size());
    ++moved.inputs[i].step;
    DayCheck result = check(moved);
    EXPECT_EQ(result.verdict, DayCheck::Verdict::Differs);
    // The outcome itself must change, not only the verdict.
    EXPECT_FALSE(result.replayed == endlessDay().outcome);
}

TEST(Replay, AClaimTheDayDidNotReachIsFound) {
    // Only the claim is edited and the inputs stay, so the replayed day still reaches its true
    // outcome and the message has to name the part that disagrees. The gauge row relies on
    // FatherEvent.pushingNum being the last of the outcome's values, so adding a value after it
    // breaks that row. Left is a false ending here, because the recorded day is either lost or cut
    // off.
    struct Case {
        const char* what;
        std::function<void(replay::Outcome&)> edit;
        const char* named;
    } cases[] = {
        {"a higher score", [](replay::Outcome& o) { o.score += 60; }, "score"},
        {"a longer day", [](replay::Outcome& o) { o.steps += 1; }, "steps"},
        {"a gauge", [](replay::Outcome& o) { o.values.back().value = std::int64_t{99}; },
         "FatherEvent.pushingNum"},
        {"another ending", [](replay::Outcome& o) { o.ending = replay::Outcome::Ending::Left; },
         "ending"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Replay forged = endlessDay();
        c.edit(forged.outcome);
        DayCheck result = check(forged);
        EXPECT_EQ(result.verdict, DayCheck::Verdict::Differs);
        EXPECT_NE(result.message.find(c.named), std::string::npos) << result.message;
    }
}

TEST(Replay, AnotherVersionIsRefusedSayingSo) {
    Replay other = endlessDay();
    other.version = "0123456789abcdef";
    DayCheck result = check(other);
    EXPECT_EQ(result.verdict, DayCheck::Verdict::Refused);
    EXPECT_NE(result.message.find("another version of the game"), std::string::npos);
    // The refusal must also give this build's own version, so that the reader can tell which one
    // is needed.
    EXPECT_NE(result.message.find(std::string(replay::gameVersion())), std::string::npos);
}

TEST(Replay, AStartThisGameDoesNotHaveIsRefused) {
    Replay edited = endlessDay();
    // A starting field the game doesn't know has to stop the replay and be named, not be skipped.
    edited.fields.push_back({"GameManager.noSuchField", std::int64_t{1}});
    DayCheck result = check(edited);
    EXPECT_EQ(result.verdict, DayCheck::Verdict::Refused);
    EXPECT_NE(result.message.find("GameManager.noSuchField"), std::string::npos);
}

// Text edits of a real file, each refused with a message naming its place.
TEST(ReplayReader, RefusesWhatIsNotAWholeReplay) {
    const std::string good = replay::writeReplay(endlessDay());
    // This is the offset just past the first newline, where the line after the header begins.
    // Lines inserted here come ahead of every recorded input.
    const std::size_t secondLine = good.find('\n') + 1;
    // The search starts at size - 2 to step over the newline that ends the text. For "a\nb\nc\n",
    // 6 characters long, it starts at 4, finds the newline at 3 and gives 4, the start of the last
    // line, which holds the outcome.
    const std::size_t lastLine = good.rfind('\n', good.size() - 2) + 1;
    auto replaceFirst = [](std::string t, const std::string& from, const std::string& to) {
        std::size_t at = t.find(from);
        // If the wanted text is absent, the replay comes back unchanged and still reads well, so
        // the case fails at the check below and doesn't pass unnoticed.
        if (at != std::string::npos) t.replace(at, from.size(), to);
        return t;
    };
    // Inserted inputs use step 1 where the step itself must be acceptable, so that only the key or
    // the path is at fault. Step 99999 is placed first to make the real inputs behind it come too
    // late. The steps bound is passed by putting digits in front of the true count: 4000 would
    // become 99999999994000, because only the key is replaced.
    struct Case {
        const char* what;
        std::string text;
        const char* message;
    } cases[] = {
        {"empty", "", "line 1: the replay is empty"},
        {"cut inside a line", good.substr(0, good.size() - 7), "ends inside a line"},
        {"cut before the outcome", good.substr(0, lastLine), "ends before its outcome"},
        {"oversized", good + std::string(replay::Limits::kMaxFileBytes, ' '), "bytes, over the"},
        {"not JSON", "{\"replay\":1,\n", "line 1:"},
        {"another format", replaceFirst(good, "\"replay\":1", "\"replay\":2"), "another format"},
        {"an unknown key", replaceFirst(good, "\"stage\":", "\"stages\":"), "stages"},
        {"an unknown input", replaceFirst(good, "\"pointer\",", "\"shake\","),
         "unknown input 'shake'"},
        {"a step out of order",
         good.substr(0, secondLine) + "[99999,\"key\",\"S\"]\n" + good.substr(secondLine),
         "comes after step"},
        {"an input after the last step",
         good.substr(0, lastLine) + "[" + std::to_string(endlessDay().outcome.steps + 1) +
             ",\"key\",\"S\"]\n" + good.substr(lastLine),
         "after the day's last step"},
        {"a step of 0",
         good.substr(0, secondLine) + "[0,\"key\",\"S\"]\n" + good.substr(secondLine),
         "line 2: /0:"},
        {"an unknown key name",
         good.substr(0, secondLine) + "[1,\"key\",\"Q\"]\n" + good.substr(secondLine),
         "unknown key 'Q'"},
        {"a path too deep",
         good.substr(0, secondLine) +
             "[1,\"click\",\"scene\",[0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0]]\n" +
             good.substr(secondLine),
         "indices"},
        {"a blank line", good.substr(0, secondLine) + "\n" + good.substr(secondLine), "empty line"},
        {"something after the outcome", good + good.substr(lastLine), "nothing may follow"},
        {"a steps count beyond the bound",
         good.substr(0, lastLine) +
             replaceFirst(good.substr(lastLine), "\"steps\":", "\"steps\":9999999999"),
         "steps"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        replay::ReadResult r = replay::readReplay(c.text);
        // Both checks matter: no replay may come back, and the message has to name the expected
        // fault, so a refusal for some other reason fails the case.
        EXPECT_FALSE(r.replay);
        EXPECT_NE(r.error.find(c.message), std::string::npos) << r.error;
    }
}

// A replay file is read only when it is a plain file of its bounded size: a FIFO or a folder
// named as the replay is refused at once, saying what it is, rather than hanging the reader.
TEST(ReplayReader, AFileThatIsNoPlainReplayFileIsRefusedAtOnce) {
    store_files::TempDir d;
    const std::filesystem::path fifo = d.path / "day.fifo", big = d.path / "big.replay";
    // Opening a FIFO for reading normally blocks until a writer appears, and none ever does here,
    // so a reader that opened it without looking first would hang.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    { std::ofstream(big) << replay::writeReplay(endlessDay()); }
    // The file is stretched to one byte over the limit, the smallest size that must be refused.
    // The stream above is a temporary, closed at the end of its statement, so its text is on disk
    // before the resize.
    std::filesystem::resize_file(big, replay::Limits::kMaxFileBytes + 1);
    const struct {
        std::filesystem::path path;
        const char* message;
    } cases[] = {
        {fifo, "not a regular file (a FIFO)"},
        {d.path, "not a regular file (a folder)"},
        {d.path / "none.replay", "missing"},
        {big, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.string());
        replay::ReadResult r = replay::readReplayFile(c.path.string());
        EXPECT_FALSE(r.replay);
        // An empty message marks the oversized file, whose error has another form: the path comes
        // first, followed by the limit. The other rows expect "cannot read", the path and the
        // reason.
        const std::string said = *c.message ? "cannot read " + c.path.string() + ": " + c.message
                                            : c.path.string() + ": over the";
        EXPECT_NE(r.error.find(said), std::string::npos) << r.error;
    }
}

}  // namespace

namespace {

// Keeping only the first input makes the stored texts small. The outcome no longer fits the
// inputs, which does no harm here because these replays are only stored and read, never played
// back.
replay::Replay endlessWithScore(std::int64_t score, replay::Outcome::Ending ending) {
    replay::Replay r = endlessDay();
    r.outcome.score = score;
    r.outcome.ending = ending;
    r.inputs.resize(1);
    return r;
}

}  // namespace

// The store keeps the last ten days, the latest first, and the best endless day apart from them.
TEST(ReplayShelf, KeepsTheLastTenDaysAndTheBestEndlessOne) {
    core::MemoryStorage storage;
    core::Log log;
    log.setEcho(false);
    app::ReplayShelf shelf(storage, log);
    EXPECT_TRUE(shelf.recent().empty());
    EXPECT_FALSE(shelf.latest());
    EXPECT_FALSE(shelf.bestEndless());
    // Scores 1..12, the seventh the best; the eleventh higher still but left, not lost.
    for (int day = 1; day <= 12; ++day) {
        // Days 1 to 12 score 1 to 6, 500, 8, 9, 10, 900 and 12.
        std::int64_t score = day == 7 ? 500 : day == 11 ? 900 : day;
        shelf.keep(endlessWithScore(
            score, day == 11 ? replay::Outcome::Ending::Left : replay::Outcome::Ending::Ended));
    }
    std::vector<std::string> recent = shelf.recent();
    ASSERT_EQ(recent.size(), 10u);
    auto scoreOf = [](const std::string& text) {
        return replay::readReplay(text).replay->outcome.score;
    };
    EXPECT_EQ(scoreOf(recent.front()), 12);
    // Of twelve days kept, days 1 and 2 have dropped out, so the oldest left is day 3 with its
    // score of 3.
    EXPECT_EQ(scoreOf(recent.back()), 3);
    EXPECT_EQ(scoreOf(*shelf.latest()), 12);
    ASSERT_TRUE(shelf.bestEndless());
    // The 900 of day 11 doesn't count, because that day was left and didn't end.
    EXPECT_EQ(scoreOf(*shelf.bestEndless()), 500);
    // Another shelf on the same store finds the same.
    app::ReplayShelf again(storage, log);
    // The second shelf has kept nothing itself, so what it returns must come from the storage.
    EXPECT_EQ(again.recent(), recent);
}

// A session on a data folder keeps each day's replay in its store across runs, and writes the
// latest into the folder on request (the window's R key).
TEST(ReplayShelf, TheLastDaySurvivesTheSessionAndIsSavedAsAFile) {
    store_files::TempDir dir;
    // Both sessions are built from the same options, and above all share one save folder, as two
    // runs of the program would.
    auto options = [&] {
        app::SessionOptions o;
        o.gameData = STUDYROOM_SOURCE_DATA_DIR;
        o.saveDir = dir.path.string();
        o.echoLog = false;
        o.registerTypes = game::registerGame;
        return o;
    };
    {
        app::Session s(options());
        // With no day kept yet there is nothing to write, and the empty path says so.
        EXPECT_EQ(s.saveLatestReplay(), "");
        state::session(s.engine()).stageDifficulty = 1;
        s.engine().loadSceneNow(replay::kDayScene);
        // The day is still going after 30 frames, and nothing here finishes the recording; the end
        // of the session at the closing brace has to do that and store the day.
        s.frames(30);
    }
    app::Session s(options());
    // This session has played no day, so the replay can only come from the store of the first one.
    ASSERT_TRUE(s.replays().latest());
    std::string path = s.saveLatestReplay();
    ASSERT_FALSE(path.empty());
    replay::ReadResult saved = replay::readReplayFile(path);
    ASSERT_TRUE(saved.replay) << saved.error;
    EXPECT_EQ(saved.replay->outcome.ending, replay::Outcome::Ending::Unfinished);
    // All 30 frames must be in the outcome, so the cut at the session's end loses none of them.
    EXPECT_EQ(saved.replay->outcome.steps, 30);
    // A day cut off by closing the session has to play back to its outcome like a finished one.
    EXPECT_EQ(app::replayDay(*saved.replay, STUDYROOM_SOURCE_DATA_DIR, game::registerGame).verdict,
              DayCheck::Verdict::Matches);
}
