#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>

#include "platform/sdl/sprite_cache.h"
#include "platform/sdl/text_cache.h"
#include "platform/sdl/view_mapping.h"

namespace core {
class Engine;
class Object;
class Log;
}  // namespace core

namespace platform::sdl {

// Draws what an engine shows onto an SDL renderer: the whole target black, the first shown
// camera's viewport in its clear colour, then every shown object in scene order (later on
// top). Pictures and text are rasterised for the viewport's scale and kept between frames.
class SceneRenderer {
  public:
    SceneRenderer(SDL_Renderer* renderer, const std::string& dataDir, core::Log& log);

    // pressed: the button the pointer holds down, drawn in its pressed look.
    void draw(const core::Engine& engine, const core::Object* pressed = nullptr);

    // Where the virtual screen lay on the target in the last frame (for the pointer).
    const PixelRect& viewport() const { return view_; }

    std::size_t spriteRasterisations() const { return sprites_.rasterisations(); }
    std::size_t textRenders() const { return texts_.renders(); }

  private:
    void drawObject(const core::Object& o, double time, const core::Object* pressed);
    void drawImage(const core::Object& o, const PixelRect& r, double time, bool pressed);
    void drawLabel(const core::Object& o, const PixelRect& r);

    SDL_Renderer* renderer_;
    SpriteCache sprites_;
    TextCache texts_;
    PixelRect view_{};
    float scale_ = 0;
    std::uint64_t frames_ = 0;
};

}  // namespace platform::sdl
