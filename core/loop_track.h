#pragma once

#include <cstdint>
#include <vector>

#include "core/math.h"

namespace core {

class Object;

// One look of one object that a component changes every step along a loop of known values,
// so that a front end may play the loop by itself and let the game sleep. values[0] is what
// the object shows now, values[i] what it shows after i more steps; after the last the loop
// starts again at values[0].
struct LoopTrack {
    enum class Kind : std::uint8_t {
        LabelAlpha,  // the alpha of the object's label colour (x of each value)
        Position,    // the object's absolute position, carrying its children along
    };
    Kind kind = Kind::LabelAlpha;
    const Object* target = nullptr;
    std::vector<Vec2> values;
};

// Follows a component's own step rule from its state to fill a loop: next(state, look) runs
// one step (it changes both), and the loop is found when the state and the look come back to
// where they began within `most` steps. False when they do not (the component is not on a
// loop now, as on a first frame that starts from a state the loop never returns to).
template <class State, class Next>
bool traceLoop(State state, Vec2 look, Next next, int most, std::vector<Vec2>& values) {
    values.clear();
    values.push_back(look);
    const State first = state;
    const Vec2 firstLook = look;
    for (int i = 0; i < most; ++i) {
        next(state, look);
        if (state == first && look.x == firstLook.x && look.y == firstLook.y) return true;
        values.push_back(look);
    }
    values.clear();
    return false;
}

}  // namespace core
