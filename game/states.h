#pragma once

#include <cstdint>

namespace game {

// The day's state.
enum class State : std::int32_t { Studying = 0, Playing = 1, Gameover = 2, Warning = 3, Clear = 4 };

// The boy's activity. Not the button kinds of PlayingType: there Drawing and Sleeping swap.
enum class PlayingState : std::int32_t {
    PlayingComputer = 0,
    PlayingPhone = 1,
    Sleeping = 2,
    Drawing = 3,
    Studying = 4,
};

// Visitor codes of the family visits.
namespace visitor {
inline constexpr int Mother = 0;
inline constexpr int Sister = 1;
inline constexpr int Dog = 2;
inline constexpr int Father = 3;
}  // namespace visitor

}  // namespace game
