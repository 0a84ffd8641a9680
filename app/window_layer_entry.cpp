// Built into studyroom_window.so, never into the program: the module's entry point.
#include "app/window_layer.h"
#include "app/window_session.h"
#include "platform/sdl/offscreen.h"

namespace {

bool screenshot(core::Engine& engine, const std::string& path, int scale, int width, int height) {
    return platform::sdl::renderScreenshot(engine, path, scale, width, height);
}

const app::WindowLayer kLayer{&app::runWindow, &screenshot};

}  // namespace

extern "C" __attribute__((visibility("default"))) const app::WindowLayer* studyroom_window_layer() {
    return &kLayer;
}
