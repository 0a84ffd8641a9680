#include "platform/sdl/window_display.h"

#include <filesystem>

#include "core/engine.h"
#include "platform/sdl/offscreen.h"

namespace platform::sdl {

bool WindowDisplay::refresh() {
    if (!renderer_) return false;
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0 || w <= 0 || h <= 0) return false;
    if (w == w_ && h == h_) return false;
    w_ = w;
    h_ = h;
    return true;
}

void WindowDisplay::requestResolution(int width, int height, bool fullScreen) {
    if (!window_) return;
    // Full screen keeps the desktop's own mode: switching the monitor's resolution under the
    // player's other windows is never worth it, and the viewport fitting copes with any shape.
    if (fullScreen) {
        SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
    } else {
        SDL_SetWindowFullscreen(window_, 0);
        SDL_SetWindowSize(window_, width, height);
    }
}

std::string WindowDisplay::resolve(const std::string& path) const {
    std::filesystem::path p(path);
    if (p.is_absolute() || dir_.empty()) return path;
    return (std::filesystem::path(dir_) / p).string();
}

bool WindowDisplay::screenshot(const std::string& path, int scale) {
    if (!engine_) return false;
    return renderScreenshot(*engine_, resolve(path), scale, w_, h_);
}

}  // namespace platform::sdl
