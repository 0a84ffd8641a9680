#include "core/resources.h"

#include <utility>

#include "core/regular_file.h"

namespace core {

std::shared_ptr<const std::string> Resources::text(std::string_view name) {
    if (auto it = cache_.find(name); it != cache_.end())
        if (auto held = it->second.lock()) return held;
    // Names come from the game's own data; still, never let one climb out of the data folder.
    if (name.empty() || name.find("..") != std::string_view::npos || name.front() == '/')
        return nullptr;
    for (const char* ext : {"", ".csv", ".txt", ".json"}) {
        // A FIFO or a huge file in a table's place reads as no table; the start-up checks of
        // the tables say why.
        FileRead read = readRegularFile(dataDir_ + "/" + std::string(name) + ext, kDataFileLimit);
        if (!read.text) continue;
        auto res = std::make_shared<const std::string>(std::move(*read.text));
        cache_[std::string(name)] = res;
        return res;
    }
    return nullptr;
}

void Resources::releaseUnused() {
    for (auto it = cache_.begin(); it != cache_.end();)
        it = it->second.expired() ? cache_.erase(it) : std::next(it);
}

bool Resources::loaded(std::string_view name) const {
    auto it = cache_.find(name);
    return it != cache_.end() && !it->second.expired();
}

}  // namespace core
