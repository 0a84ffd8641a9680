#pragma once

#include <cstddef>

namespace game {

// How the day's parts count the in-game buttons, which every list of them in the scene keeps in
// one order: the six action buttons first (the phone button first among them), then the rest
// of what the end of the day takes away. Retry and the next-stage button are not among them.
inline constexpr std::size_t kActionButtons = 6;
inline constexpr std::size_t kEndOfDayButtons = 14;

}  // namespace game
