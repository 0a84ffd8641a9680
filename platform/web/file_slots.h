#pragma once

#include <memory>
#include <string>

#include "platform/web/text_slots.h"

namespace core {
class Log;
class Storage;
}  // namespace core

namespace platform::web {

// Slots as files of one folder (NAME.json), each replaced through a temporary file and a
// rename, so a crash mid-write leaves the old text or the new one, never half of either. The
// node build of the game keeps its store this way, since a folder is what --data-dir names.
class FileSlots : public TextSlots {
  public:
    explicit FileSlots(std::string dir) : dir_(std::move(dir)) {}

    std::optional<std::string> read(const std::string& name) override;
    bool write(const std::string& name, const std::string& text) override;
    bool persistent() const override { return true; }
    std::string where(const std::string& name) const override;

  private:
    std::string dir_;
};

// The store of a player's data folder in the node build; an in-memory one (logged) when the
// folder cannot be made.
std::unique_ptr<core::Storage> openFolderStorage(const std::string& dir, core::Log& log);

}  // namespace platform::web
