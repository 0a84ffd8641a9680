#include <iostream>
#include <string>
#include <vector>

#include "app/driver/program.h"
#include "app/options.h"
#include "app/session/data_location.h"
#include "game/register_game.h"
#include "story/tutorial_table.h"

#if defined(STUDYROOM_HAVE_SDL) && __has_include("platform/sdl/window_app.h")
#include "app/window_session.h"
#include "platform/sdl/offscreen.h"
#define STUDYROOM_WINDOW 1
#endif

int main(int argc, char** argv) {
    const std::string name = "studyroom";
    app::ParsedOptions parsed = app::parseOptions(std::vector<std::string>(argv + 1, argv + argc),
                                                  app::Environment::process());
    if (parsed.outcome == app::ParsedOptions::Outcome::Help) {
        std::cout << app::usage(name);
        return 0;
    }
    if (parsed.outcome == app::ParsedOptions::Outcome::Error) {
        std::cerr << name << ": " << parsed.error << " (" << name << " --help lists the flags)\n";
        return 2;
    }

    app::ProgramSetup setup;
    setup.name = name;
    setup.gameData = app::findGameData(argc > 0 ? argv[0] : nullptr);
    if (setup.gameData.empty()) {
        std::cerr << name << ": cannot find the game's data folder (scenes/ and "
                  << "game-services.json) next to the program or in its source tree; "
                  << "set STUDYROOM_GAME_DATA to it\n";
        return 1;
    }
    setup.registerTypes = game::registerGame;
    setup.checkGameData = story::checkStoryData;
#ifdef STUDYROOM_WINDOW
    setup.runWindow = [](app::Session& s, const app::Options& o) { return app::runWindow(s, o); };
    setup.renderScreenshot = [](core::Engine& e, const std::string& path, int scale, int w, int h) {
        return platform::sdl::renderScreenshot(e, path, scale, w, h);
    };
#endif
    return app::runProgram(parsed.options, setup, std::cout, std::cerr);
}
