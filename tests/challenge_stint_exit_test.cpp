// The time challenges book a stint of an activity when the day ends or is left (the pause
// menu's way out); a stint still open when the program itself ends never finished and stays
// unbooked.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "app/session/session.h"
#include "core/engine.h"
#include "game/game_manager.h"
#include "game/stage.h"
#include "save/keys.h"
#include "state/game_state.h"
#include "tests/game_session.h"

namespace {

namespace fs = std::filesystem;

app::SessionOptions onFolder(const fs::path& dir) {
    app::SessionOptions o = testing_support::gameSessionOptions();
    o.saveDir = dir.string();
    o.seed = 1;
    o.step = 1.0 / 64.0;
    return o;
}

TEST(ChallengeStints, OnlyADayLeftBooksTheOpenStintNotTheProgramsEnd) {
    const fs::path dir =
        fs::temp_directory_path() / ("studyroom-stints-" + std::to_string(::getpid()));
    struct Case {
        const char* what;
        bool leaveTheDay;
        bool booked;
    };
    const Case cases[] = {{"the day left for the stage select", true, true},
                          {"the program ends mid-stint", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir);
        {
            app::Session session(onFolder(dir));
            state::session(session.engine()).stageDifficulty = 1;
            session.engine().loadSceneNow("InGame");
            session.step();
            state::day(session.engine()).lastFamilySpawn = 1e6f;
            session.engine().queueClick(*session.engine().findPath("Canvas/Buttons/Drawing"));
            for (int i = 0; i < 128; ++i)
                session.step();
            if (c.leaveTheDay) {
                session.engine().loadSceneNow("StageSelect");
                session.step();
            }
        }
        app::Session reopened(onFolder(dir));
        const float drawn = save::read(reopened.prefs(), save::kDrawTime);
        if (c.booked) {
            EXPECT_NEAR(drawn, 2.0f, 0.1f);
        } else {
            EXPECT_EQ(drawn, 0.0f);
        }
    }
    fs::remove_all(dir);
}

}  // namespace

namespace {

// An activity changed twice within two frames leaves a stint whose start was never recorded:
// it holds the start of the same activity's older stint, already booked, which must not be
// booked a second time.
TEST(ChallengeStints, AnActivityChangedTwiceInTwoFramesBooksNoOlderStintAgain) {
    app::SessionOptions o = testing_support::gameSessionOptions();
    o.step = 1.0 / 64.0;
    app::Session session(o);
    core::Engine& e = session.engine();
    state::session(e).stageDifficulty = 1;
    e.loadSceneNow("InGame");
    session.step();
    state::day(e).lastFamilySpawn = 1e6f;
    auto press = [&](const char* button) {
        e.queueClick(*e.findPath(std::string("Canvas/Buttons/") + button));
        session.step();
    };
    auto seconds = [&](double s) {
        for (int i = 0; i < static_cast<int>(s * 64); ++i)
            session.step();
    };
    press("Computer");
    seconds(5.0);
    press("Studying");
    seconds(1.0);
    const float bookedOnce = save::read(session.prefs(), save::kComTime);
    ASSERT_NEAR(bookedOnce, 5.0f, 0.1f);
    // The computer again for one frame only, then the drawing.
    press("Computer");
    press("Drawing");
    seconds(1.0);
    EXPECT_NEAR(save::read(session.prefs(), save::kComTime), bookedOnce, 0.05f);
}

}  // namespace
