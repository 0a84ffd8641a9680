#include <iostream>
#include <string>
#include <vector>

#include "app/driver/program.h"
#include "app/options.h"
#include "app/session/data_location.h"
#include "game/register_game.h"
#ifndef STUDYROOM_WEB
// The balance lab starts worker processes of the program; node has none to give it.
#include "lab/simulate.h"
#endif
#include "story/tutorial_table.h"

#ifdef STUDYROOM_WINDOW_MODULE
#include "app/window_layer.h"
#include "core/engine.h"
#endif

int main(int argc, char** argv) {
    const std::string name = "studyroom";
    const std::vector<std::string> args(argv + 1, argv + argc);
#ifndef STUDYROOM_WEB
    if (lab::wantsSimulate(args)) {
        const std::string gameData = app::findGameData(argc > 0 ? argv[0] : nullptr);
        if (gameData.empty()) {
            std::cerr << name << ": cannot find the game's data folder; set STUDYROOM_GAME_DATA\n";
            return 1;
        }
        return lab::simulateMain(args, gameData, std::cout, std::cerr);
    }
#endif
    app::ParsedOptions parsed = app::parseOptions(args, app::Environment::process());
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
#ifdef STUDYROOM_WINDOW_MODULE
    // The window module is loaded only here, when a window or a picture is first asked for.
    app::WindowModule window;
    setup.runWindow = [&window, &name](app::Session& s, const app::Options& o) {
        std::string why;
        const app::WindowLayer* layer = window.get(why);
        if (!layer) {
            std::cerr << name << ": cannot open the window: " << why << '\n';
            return 1;
        }
        return layer->runWindow(s, o);
    };
    setup.renderScreenshot = [&window](core::Engine& e, const std::string& path, int scale, int w,
                                       int h) {
        std::string why;
        const app::WindowLayer* layer = window.get(why);
        if (!layer) {
            e.log().line("screenshot: cannot load the window module: " + why);
            return false;
        }
        return layer->renderScreenshot(e, path, scale, w, h);
    };
#endif
    return app::runProgram(parsed.options, setup, std::cout, std::cerr);
}
