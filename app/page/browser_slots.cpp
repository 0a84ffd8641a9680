#include "app/page/browser_slots.h"

#include <emscripten.h>

#include <cstdlib>

#include "core/log.h"
#include "platform/web/slot_storage.h"

// clang-format off
EM_JS(int, page_storage_ok, (), { return StudyRoomPage.storageOk() ? 1 : 0; });
// A malloc'd copy of the slot's text (the caller frees it), or 0 for none.
EM_JS(char*, page_storage_read, (const char* name), {
    var text = StudyRoomPage.storageRead(UTF8ToString(name));
    if (text === null) return 0;
    var size = lengthBytesUTF8(text) + 1;
    var out = _malloc(size);
    stringToUTF8(text, out, size);
    return out;
});
EM_JS(int, page_storage_write, (const char* name, const char* text), {
    return StudyRoomPage.storageWrite(UTF8ToString(name), UTF8ToString(text)) ? 1 : 0;
});
// clang-format on

namespace platform::web {

BrowserSlots::BrowserSlots() : persistent_(page_storage_ok() != 0) {}

std::optional<std::string> BrowserSlots::read(const std::string& name) {
    char* text = page_storage_read(name.c_str());
    if (!text) return std::nullopt;
    std::string out(text);
    std::free(text);
    return out;
}

bool BrowserSlots::write(const std::string& name, const std::string& text) {
    return page_storage_write(name.c_str(), text.c_str()) != 0;
}

std::string BrowserSlots::where(const std::string& name) const {
    return "the browser's storage (" + name + ")";
}

std::unique_ptr<core::Storage> openBrowserStorage(core::Log& log) {
    auto slots = std::make_unique<BrowserSlots>();
    if (!slots->persistent())
        log.line(
            "prefs: this browser keeps no storage for the page; progress will not be "
            "saved this session");
    return std::make_unique<SlotStorage>(std::move(slots), log);
}

}  // namespace platform::web
