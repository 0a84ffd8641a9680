#include "app/page/page_display.h"

#include <emscripten.h>

// clang-format off
EM_JS(int, page_canvas_size, (), { return StudyRoomPage.canvasSize(); });
EM_JS(double, page_pixel_ratio, (), { return StudyRoomPage.pixelRatio(); });
EM_JS(void, page_want_fullscreen, (int on), { StudyRoomPage.wantFullscreen(on); });
EM_JS(int, page_save_picture, (const char* name), {
    return StudyRoomPage.savePicture(UTF8ToString(name)) ? 1 : 0;
});
// clang-format on

namespace platform::web {

double canvasPixelRatio() {
    return page_pixel_ratio();
}

bool PageDisplay::refresh() {
    int packed = page_canvas_size();
    int w = packed >> 16, h = packed & 0xffff;
    if (w == w_ && h == h_) return false;
    w_ = w;
    h_ = h;
    return true;
}

void PageDisplay::requestResolution(int, int, bool fullScreen) {
    // The canvas always fills the window; only full screen is the page's to ask for.
    page_want_fullscreen(fullScreen ? 1 : 0);
}

bool PageDisplay::screenshot(const std::string& path, int) {
    // The picture on the canvas as it stands, at the canvas's own size.
    return page_save_picture(path.c_str()) != 0;
}

}  // namespace platform::web
