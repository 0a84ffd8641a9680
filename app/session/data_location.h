#pragma once

#include <string>

namespace app {

// The game's own data/ folder, wherever the program is started from: next to the executable
// (installed or build tree), else the source tree it was built from. "" if none is found.
std::string findGameData(const char* argv0);

}  // namespace app
