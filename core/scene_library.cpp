#include "core/scene_library.h"

#include <exception>
#include <filesystem>

#include "core/scene_loader.h"

namespace core {

namespace {

// The names of the entries of `folder` that end in `extension`, without it.
void namesIn(const std::string& folder, std::string_view extension,
             std::set<std::string, std::less<>>& out) {
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        std::error_code gone;
        if (!it->exists(gone)) continue;  // a link to nothing names nothing, as before
        const std::string name = it->path().filename().string();
        if (name.size() > extension.size() &&
            std::string_view(name).substr(name.size() - extension.size()) == extension)
            out.insert(name.substr(0, name.size() - extension.size()));
    }
}

}  // namespace

std::shared_ptr<const SceneLibrary> SceneLibrary::read(const std::string& dataDir) {
    auto library = std::make_shared<SceneLibrary>();
    library->dataDir_ = dataDir;
    std::set<std::string, std::less<>> names;
    namesIn(dataDir + "/scenes", ".json", names);
    for (const std::string& name : names) {
        if (!SceneLoader::plainSceneName(name)) continue;
        try {
            Scene scene{SceneLoader::readSceneFile(dataDir, name), nullptr};
            scene.styled =
                SceneLoader::styleScene(scene.doc, SceneLoader::sceneFile(dataDir, name));
            library->scenes_.emplace(name, std::move(scene));
        } catch (const std::exception&) {
            // Loading it reads the file itself and says what is wrong.
        }
    }
    namesIn(dataDir + "/sounds", ".json", library->clips_);
    namesIn(dataDir + "/music", ".json", library->clips_);
    namesIn(dataDir + "/sprites", ".svg", library->sprites_);
    return library;
}

const JsonDocument* SceneLibrary::scene(std::string_view name) const {
    auto it = scenes_.find(name);
    return it == scenes_.end() ? nullptr : &it->second.doc;
}

const StyledScene* SceneLibrary::styled(std::string_view name) const {
    auto it = scenes_.find(name);
    return it == scenes_.end() ? nullptr : it->second.styled.get();
}

}  // namespace core
