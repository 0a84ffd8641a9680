#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace core {

class Engine;
class JsonDocument;
class Object;
class SceneLibrary;
struct StyledScene;

// A scene file that cannot be used: one message per fault, each naming the file, the object
// path and the field.
class SceneError : public std::runtime_error {
  public:
    explicit SceneError(std::vector<std::string> faults);
    const std::vector<std::string>& faults() const { return faults_; }

  private:
    std::vector<std::string> faults_;
};

// Reads data/scenes/NAME.json and builds its object tree, detached from the engine's scene.
// Nothing is called on the new objects; the engine wakes them once they are in place.
class SceneLoader {
  public:
    explicit SceneLoader(Engine& engine) : engine_(engine) {}

    std::vector<std::unique_ptr<Object>> load(std::string_view sceneName);
    // The same from text, with a name for messages (tests).
    std::vector<std::unique_ptr<Object>> loadText(const std::string& text, const std::string& file);

    std::string sceneFile(std::string_view sceneName) const;
    static std::string sceneFile(const std::string& dataDir, std::string_view sceneName);

    // A scene's name names a file of the scenes folder, never a path out of it.
    static bool plainSceneName(std::string_view sceneName);
    // The scene file of that name parsed, as loading reads it. Throws ConfigError.
    static JsonDocument readSceneFile(const std::string& dataDir, std::string_view sceneName);
    // Every object description of a parsed scene with its styles applied, as loading it would
    // apply them; nullptr when the styles have a fault, which loading then reports.
    static std::shared_ptr<const StyledScene> styleScene(const JsonDocument& doc,
                                                         const std::string& file);

  private:
    class Builder;
    Engine& engine_;
};

}  // namespace core
