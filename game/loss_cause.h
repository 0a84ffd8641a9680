#pragma once

#include <cstdint>
#include <string_view>

#include "game/states.h"

namespace game {

// What lost the day. `none` while the day is not lost.
enum class LossCause : std::int32_t {
    none = 0,
    caught = 1,           // someone who looked in found him not studying
    knockUnanswered = 2,  // a knock's answer window ran out
    stress = 3,           // the stress gauge ran full
    laughing = 4,         // the laughing gauge ran full
    anger = 5,            // the anger gauge ran full
    hunger = 6,           // the hunger gauge ran empty
    foodComa = 7,         // asleep in a food coma when the family came: he could not answer
};
inline constexpr int kLossCauses = 8;

// The names scripts, the dump and the store use, in enum order.
std::string_view lossCauseName(LossCause cause);

// The state of the day at the moment it was lost: everything the cause is read from.
struct DayEndFacts {
    bool knockUnanswered = false;  // a knock waited past its answer window
    bool doorOpen = false;         // the door stands open
    bool inRoom = false;           // a visitor is in the room (a visit event, the dance)
    int visitor = 0;               // the latest visitor's code
    bool playing = false;          // state was Playing (not studying) when the day ended
    bool foodComa = false;         // a food coma was under way
    float stress = 0, laughing = 0, anger = 0, fullness = 10;
};

// The one rule of what lost a day. A knock left unanswered or a look into the room during a
// food coma is the coma's doing (the coma takes the Answer button and the desk away); then
// the door, then the gauges in the order they are drawn.
LossCause lossCauseOf(const DayEndFacts& facts);

}  // namespace game
