#pragma once

#include <memory>
#include <string>

#include "platform/web/text_slots.h"

namespace core {
class Log;
class Storage;
}  // namespace core

namespace platform::web {

// Slots in the browser's local storage of the page's origin. A browser that refuses storage
// (a private window, storage turned off) keeps them for the page's life only.
class BrowserSlots : public TextSlots {
  public:
    BrowserSlots();
    std::optional<std::string> read(const std::string& name) override;
    bool write(const std::string& name, const std::string& text) override;
    bool persistent() const override { return persistent_; }
    std::string where(const std::string& name) const override;

  private:
    bool persistent_;
};

// The player's store on the page (logged when it cannot outlive the page).
std::unique_ptr<core::Storage> openBrowserStorage(core::Log& log);

}  // namespace platform::web
