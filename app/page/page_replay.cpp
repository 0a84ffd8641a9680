#include "app/page/page_replay.h"

#include <emscripten.h>

// clang-format off
EM_JS(int, page_replay_length, (), {
    var t = StudyRoomPage.fetchedReplay;
    return typeof t === 'string' ? lengthBytesUTF8(t) : -1;
});
EM_JS(void, page_replay_take, (char* out, int size), {
    stringToUTF8(StudyRoomPage.fetchedReplay, out, size);
    StudyRoomPage.fetchedReplay = null;
});
EM_JS(void, page_say, (const char* korean, const char* english), {
    StudyRoomPage.say(UTF8ToString(korean), UTF8ToString(english));
});
EM_JS(void, page_offer_replay, (const char* name, const char* text), {
    StudyRoomPage.offerReplay(UTF8ToString(name), UTF8ToString(text));
});
// clang-format on

namespace platform::web {

std::optional<std::string> takeFetchedReplay() {
    const int n = page_replay_length();
    if (n < 0) return std::nullopt;
    std::string text(static_cast<std::size_t>(n) + 1, '\0');
    page_replay_take(text.data(), n + 1);
    text.pop_back();
    return text;
}

void sayInPage(const std::string& korean, const std::string& english) {
    page_say(korean.c_str(), english.c_str());
}

void offerReplayDownload(const std::string& name, const std::string& text) {
    page_offer_replay(name.c_str(), text.c_str());
}

}  // namespace platform::web
