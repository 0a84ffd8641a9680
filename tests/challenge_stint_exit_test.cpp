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
#include "tests/class_defaults.h"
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
            testing_support::resetAllClassDefaults();
            app::Session session(onFolder(dir));
            game::Stage::stageDifficulty = 1;
            session.engine().loadSceneNow("InGame");
            session.step();
            game::GameManager::lastFamilySpawn = 1e6f;
            session.engine().queueClick(*session.engine().findPath("Canvas/Buttons/Drawing"));
            for (int i = 0; i < 128; ++i)
                session.step();
            if (c.leaveTheDay) {
                session.engine().loadSceneNow("StageSelect");
                session.step();
            }
        }
        testing_support::resetAllClassDefaults();
        app::Session reopened(onFolder(dir));
        const float drawn = save::read(reopened.prefs(), save::kDrawTime);
        if (c.booked) {
            EXPECT_NEAR(drawn, 2.0f, 0.1f);
        } else {
            EXPECT_EQ(drawn, 0.0f);
        }
    }
    testing_support::resetAllClassDefaults();
    fs::remove_all(dir);
}

}  // namespace
