#pragma once

#include <string>

namespace core {
class Engine;
}

namespace platform::sdl {

// Renders what the engine shows into memory, as the window would draw it on a screen of
// width x height, enlarged by scale, and saves it as a PNG. Needs no window, no display and
// no video driver. A scale below 1 counts as 1. False when the picture cannot be made or saved
// (the reason goes to the engine's log).
bool renderScreenshot(core::Engine& engine, const std::string& path, int scale, int width = 1920,
                      int height = 1080);

}  // namespace platform::sdl
