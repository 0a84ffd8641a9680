/*
 * Looks a scene name up among the JSON files of the game's data folder.
 */
#include "app/driver/context.h"

#include <filesystem>
#include <system_error>

namespace app {

bool ScriptContext::sceneExists(const std::string& name) const {
    if (name.empty()) return false;
    for (char c : name)
        if (c == '/' || c == '\\' || c == '.') return false;
    // With an error code, a failed lookup counts as no scene instead of throwing.
    std::error_code ec;
    return std::filesystem::is_regular_file(gameData + "/scenes/" + name + ".json", ec);
}

}  // namespace app
