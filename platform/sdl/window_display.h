#pragma once

#include <SDL.h>

#include <string>

#include "core/display.h"

namespace core {
class Engine;
}

namespace platform::sdl {

// The window as the game's screen: its drawable size in real pixels, resolution requests and
// screenshots. Screenshots are rendered offscreen from the engine at the window's size, so an
// enlarged one is drawn sharp rather than blown up.
class WindowDisplay : public core::Display {
  public:
    WindowDisplay(std::string screenshotDir, int width, int height)
        : dir_(std::move(screenshotDir)), w_(width), h_(height) {}

    void attach(SDL_Window* window, SDL_Renderer* renderer) {
        window_ = window;
        renderer_ = renderer;
        refresh();
    }
    void attach(core::Engine& engine) { engine_ = &engine; }
    // Reads the drawable size again; true when it changed.
    bool refresh();

    int width() const override { return w_; }
    int height() const override { return h_; }
    void requestResolution(int width, int height, bool fullScreen) override;
    bool screenshot(const std::string& path, int scale) override;

    // Where a screenshot of this name goes: relative names land in the screenshot folder.
    std::string resolve(const std::string& path) const;

  private:
    std::string dir_;
    int w_, h_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    core::Engine* engine_ = nullptr;
};

}  // namespace platform::sdl
