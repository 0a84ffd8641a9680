#include "app/session/data_location.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "app/session/session.h"
#include "core/config_error.h"
#include "game/register_game.h"

namespace fs = std::filesystem;

namespace {

// A game data folder named by the player is the one used: one without its services file is
// reported by name at start-up, never swapped silently for another folder.
TEST(DataLocation, ANamedFolderWithoutItsServicesFileIsReportedByName) {
    std::string pattern = (fs::temp_directory_path() / "studyroom-gamedata-XXXXXX").string();
    const fs::path dir = mkdtemp(pattern.data());
    fs::create_directories(dir / "scenes");
    ::setenv("STUDYROOM_GAME_DATA", dir.c_str(), 1);
    EXPECT_EQ(app::findGameData(nullptr), dir.string());
    ::unsetenv("STUDYROOM_GAME_DATA");
    app::SessionOptions o;
    o.gameData = dir.string();
    o.echoLog = false;
    o.registerTypes = game::registerGame;
    try {
        app::Session session(o);
        ADD_FAILURE() << "a session started without game-services.json";
    } catch (const core::ConfigError& e) {
        EXPECT_EQ(std::string(e.what()),
                  (dir / "game-services.json").string() + ": cannot open the file");
    }
    fs::remove_all(dir);
}

}  // namespace
