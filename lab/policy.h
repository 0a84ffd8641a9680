#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "lab/sight.h"

namespace lab {

// What a policy asks its hand to do this frame: nothing, or one press of a control.
struct Press {
    bool any = false;
    Control control = Control::Study;
};

inline Press press(Control c) {
    return Press{true, c};
}

// A kind of player. Each frame it is shown what the screen shows and may press one thing, as a
// finger can. Its own chance comes from its own seeded source, never from the game's.
class Policy {
  public:
    virtual ~Policy() = default;
    virtual Press decide(const Sight& sight) = 0;
};

// The names of the kinds of player, in the order results are written.
std::vector<std::string> policyNames();

// A new player of a kind for one day; nullptr for a name that is no kind. The seed is the
// day's, so a day's player is the same on every run.
std::unique_ptr<Policy> makePolicy(const std::string& name, std::uint64_t daySeed);

}  // namespace lab
