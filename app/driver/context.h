#pragma once

#include <string>

namespace core {
class Registry;
}

namespace app {

// What a script line is checked against when it is read: the game's types and its scenes.
struct ScriptContext {
    const core::Registry* registry = nullptr;
    std::string gameData;  // the game's data/ folder

    // A scene the game has: data/scenes/NAME.json exists.
    bool sceneExists(const std::string& name) const;
};

}  // namespace app
