// The page's entry: the flags come from the page's address (page.js turns ?lang=ko&stage=3
// into --lang ko --stage 3), the game starts, and the browser runs a frame before each picture.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "app/options.h"
#include "app/page/page.h"
#include "app/page/page_display.h"

namespace {

using platform::web::Page;

// Touch and mouse points are in CSS pixels of the canvas; the picture is drawn in its pixels.
float canvasPixels(long css) {
    return static_cast<float>(css * platform::web::canvasPixelRatio());
}

EM_BOOL onTouch(int type, const EmscriptenTouchEvent* e, void* data) {
    Page& page = *static_cast<Page*>(data);
    // Every finger that changed, in the browser's order: two landing at once press two things.
    for (int i = 0; i < e->numTouches; ++i) {
        const EmscriptenTouchPoint& t = e->touches[i];
        if (!t.isChanged) continue;
        float x = canvasPixels(t.targetX), y = canvasPixels(t.targetY);
        if (type == EMSCRIPTEN_EVENT_TOUCHSTART)
            page.press(t.identifier, x, y);
        else if (type == EMSCRIPTEN_EVENT_TOUCHMOVE)
            page.move(t.identifier, x, y);
        else
            page.release(t.identifier);
    }
    return EM_TRUE;  // no scrolling, zooming or mouse events made up from the touch
}

// The mouse is a finger of its own, apart from the touches' numbers.
constexpr long kMouse = -1;

EM_BOOL onMouse(int type, const EmscriptenMouseEvent* e, void* data) {
    Page& page = *static_cast<Page*>(data);
    if (e->button != 0 && type != EMSCRIPTEN_EVENT_MOUSEMOVE) return EM_FALSE;
    float x = canvasPixels(e->targetX), y = canvasPixels(e->targetY);
    if (type == EMSCRIPTEN_EVENT_MOUSEDOWN)
        page.press(kMouse, x, y);
    else if (type == EMSCRIPTEN_EVENT_MOUSEMOVE)
        page.move(kMouse, x, y);
    else
        page.release(kMouse);
    return EM_TRUE;
}

EM_BOOL onKey(int, const EmscriptenKeyboardEvent* e, void* data) {
    if (e->repeat) return EM_FALSE;
    static_cast<Page*>(data)->key(e->key);
    return EM_FALSE;
}

// The page shows that the game could not start, and says so as an error of the page.
int failed(int status) {
    EM_ASM({ StudyRoomPage.failed(); });
    return status;
}

void frame(void* data) {
    static_cast<Page*>(data)->frame();
}

}  // namespace

// The page turns the frames on again once the day can go on (page.js, StudyRoomPage.sleeping).
extern "C" EMSCRIPTEN_KEEPALIVE void studyroom_wake() {
    emscripten_resume_main_loop();
}

int main(int argc, char** argv) {
    app::ParsedOptions parsed = app::parseOptions(std::vector<std::string>(argv + 1, argv + argc),
                                                  app::Environment::process());
    if (parsed.outcome != app::ParsedOptions::Outcome::Run) {
        std::fprintf(stderr, "studyroom: %s\n", parsed.error.c_str());
        return failed(2);
    }
    std::unique_ptr<Page> page;
    try {
        page = std::make_unique<Page>(parsed.options);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "studyroom: %s\n", e.what());
        return failed(1);
    }
    if (!page->start()) return failed(1);
    // The page lives as long as the browser shows it; the callbacks reach it through their data.
    Page* p = page.release();
    const char* canvas = "#canvas";
    emscripten_set_touchstart_callback(canvas, p, EM_FALSE, onTouch);
    emscripten_set_touchmove_callback(canvas, p, EM_FALSE, onTouch);
    emscripten_set_touchend_callback(canvas, p, EM_FALSE, onTouch);
    emscripten_set_touchcancel_callback(canvas, p, EM_FALSE, onTouch);
    emscripten_set_mousedown_callback(canvas, p, EM_FALSE, onMouse);
    emscripten_set_mousemove_callback(canvas, p, EM_FALSE, onMouse);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, p, EM_FALSE, onMouse);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, p, EM_FALSE, onKey);
    EM_ASM({ StudyRoomPage.started($0); }, p);
    emscripten_set_main_loop_arg(frame, p, 0, EM_FALSE);
    return 0;
}
