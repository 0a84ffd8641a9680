#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "core/strict_json.h"

namespace core {

struct StyledScene;  // core/scene_loader.h

// A game data folder's scenes, parsed once, and the names of its sprites and sound clips, for a
// program that makes many sessions on the same data (the balance lab, the service's re-plays of
// submitted days). Made whole before any session uses it and never changed after, so sessions on
// several threads share one. A scene that could not be read is left out: loading it reads the
// file again, which reports what is wrong with it as it always has.
class SceneLibrary {
  public:
    static std::shared_ptr<const SceneLibrary> read(const std::string& dataDir);

    const std::string& dataDir() const { return dataDir_; }
    // The parsed scene file, or nullptr when it was not read.
    const JsonDocument* scene(std::string_view name) const;
    // Its objects with their styles applied, or nullptr when its styles have faults (loading it
    // then works them out and reports them).
    const StyledScene* styled(std::string_view name) const;
    bool hasClip(std::string_view name) const { return clips_.count(name) > 0; }
    bool hasSprite(std::string_view name) const { return sprites_.count(name) > 0; }

  private:
    std::string dataDir_;
    struct Scene {
        JsonDocument doc;
        std::shared_ptr<const StyledScene> styled;
    };
    std::map<std::string, Scene, std::less<>> scenes_;
    std::set<std::string, std::less<>> clips_, sprites_;
};

}  // namespace core
