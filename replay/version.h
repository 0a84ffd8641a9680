#pragma once

#include <string_view>

namespace replay {

// A hash of what decides a day (the engine, the game's code and its data/), made when the
// program is built: a replay plays back only in a build with the same one.
std::string_view gameVersion();

}  // namespace replay
