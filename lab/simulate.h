#pragma once

#include <iostream>
#include <string>
#include <vector>

namespace lab {

// `studyroom --simulate ...` and the worker processes it starts. gameData is the game's data
// folder as the program found it. Returns the exit status.
int simulateMain(const std::vector<std::string>& args, const std::string& gameData,
                 std::ostream& out, std::ostream& err);

// Whether the program's flags ask for the lab rather than for a game.
bool wantsSimulate(const std::vector<std::string>& args);

}  // namespace lab
