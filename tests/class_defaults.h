#pragma once

#include <gtest/gtest.h>

#include "core/registry.h"
#include "game/register_game.h"

namespace testing_support {

// The game's own description of its types, for the tests' resets.
inline const core::Registry& gameRegistry() {
    static const core::Registry registry = [] {
        core::Registry r;
        game::registerGame(r);
        return r;
    }();
    return registry;
}

// Every class-wide field of the game back to its process-start value, so that no test
// inherits another's day. Days within one test keep what the previous day left, as the game does.
inline void resetAllClassDefaults() {
    gameRegistry().resetClassDefaults();
}

// The registry records each class-wide field's value when the process first registers it.
// Registering before the first test runs makes that the value the field starts with, even for
// a test that changes class fields before it builds any engine.
struct ClassDefaultsSnapshot : testing::Environment {
    void SetUp() override { gameRegistry(); }
};
inline testing::Environment* const kClassDefaultsSnapshot =
    testing::AddGlobalTestEnvironment(new ClassDefaultsSnapshot);

}  // namespace testing_support
