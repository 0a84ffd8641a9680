#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "app/options.h"

namespace core {
class Engine;
class Registry;
}  // namespace core

namespace app {

class Session;

// What tells one build of the program from another: the game or a test program.
struct ProgramSetup {
    std::string name = "studyroom";  // for messages
    std::string gameData;            // the game's data/ folder, already found
    std::function<void(core::Registry&)> registerTypes;
    // Opens the window and plays until it closes; empty in a build without one.
    std::function<int(Session&, const Options&)> runWindow;
    // Draws what the game shows into a PNG without any display (the headless `screenshot`);
    // empty in a build without a renderer, where the command then fails.
    std::function<bool(core::Engine&, const std::string& path, int scale, int width, int height)>
        renderScreenshot;
    // Checks the game's data tables before anything starts: one message per fault, each naming
    // the file and the line. Any fault stops the program before the first scene.
    std::function<std::vector<std::string>(const std::string& gameData)> checkGameData;
};

// Everything after the flags: builds the session, sets the stage, then either hands over to
// the window or loads the first scene and runs the script (or a number of frames) headless.
// Returns the exit status: 0 fine, 1 a failure of the game or the run, 2 a malformed script
// or a flag the game cannot honour.
int runProgram(const Options& options, const ProgramSetup& setup, std::ostream& out,
               std::ostream& err);

}  // namespace app
