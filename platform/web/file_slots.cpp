/*
 * Keeps each slot as one .json file in a folder and opens that folder as a player's storage. A
 * write goes to a sibling .tmp file and replaces the slot by rename, so a failure at either step
 * leaves the earlier text in place.
 */
#include "platform/web/file_slots.h"

#include <filesystem>
#include <system_error>

#include "core/log.h"
#include "core/memory_storage.h"
#include "core/whole_file.h"
#include "platform/web/slot_storage.h"

namespace platform::web {

namespace fs = std::filesystem;

std::string FileSlots::where(const std::string& name) const {
    return (fs::path(dir_) / (name + ".json")).string();
}

std::optional<std::string> FileSlots::read(const std::string& name) {
    return core::readWholeFile(where(name));
}

bool FileSlots::write(const std::string& name, const std::string& text) {
    const std::string path = where(name);
    const std::string temp = path + ".tmp";
    if (!core::writeWholeFile(temp, text)) {
        // A failed write may still leave a partial file behind. Its own error code is dropped, as
        // the caller only needs to know the save failed.
        std::error_code ignored;
        fs::remove(temp, ignored);
        return false;
    }
    std::error_code ec;
    fs::rename(temp, path, ec);
    if (!ec) return true;
    std::error_code ignored;
    fs::remove(temp, ignored);
    return false;
}

std::unique_ptr<core::Storage> openFolderStorage(const std::string& dir, core::Log& log) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    // The second test catches a path that exists but is not a folder.
    if (ec || !fs::is_directory(dir, ec)) {
        log.line("prefs: cannot use the data folder " + dir +
                 "; progress will not be saved this session");
        return std::make_unique<core::MemoryStorage>("the save folder cannot be written");
    }
    return std::make_unique<SlotStorage>(std::make_unique<FileSlots>(dir), log);
}

}  // namespace platform::web
