#pragma once

#include <optional>
#include <string>

namespace platform::web {

// Named texts that outlive the page or the process: the browser's local storage on the page,
// files of a folder under node. The slot store keeps one table of the game's store in each.
class TextSlots {
  public:
    virtual ~TextSlots() = default;
    // The slot's text; nullopt when the slot has never been written.
    virtual std::optional<std::string> read(const std::string& name) = 0;
    // Replaces the slot's text as a whole; false when it could not be written (full, refused).
    virtual bool write(const std::string& name, const std::string& text) = 0;
    // False when nothing written outlives the process (storage refused by the browser).
    virtual bool persistent() const = 0;
    // Where a slot lives, for the log.
    virtual std::string where(const std::string& name) const = 0;
};

}  // namespace platform::web
