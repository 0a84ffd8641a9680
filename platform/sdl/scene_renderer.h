#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>

#include "platform/common/view_mapping.h"
#include "platform/sdl/draw_list.h"
#include "platform/sdl/sprite_cache.h"
#include "platform/sdl/text_cache.h"

namespace core {
class Engine;
class Object;
class Log;
}  // namespace core

namespace platform::sdl {

// Turns what an engine shows into the frame's drawing: the whole target black, the first shown
// camera's viewport in its clear colour, then every shown object in scene order (later on
// top). Pictures and text are rasterised for the viewport's scale and kept between frames.
class SceneRenderer {
  public:
    SceneRenderer(SDL_Renderer* renderer, const std::string& dataDir, core::Log& log);

    // The frame as a list, rasterising only what is new. pressed: the button the pointer holds
    // down, drawn in its pressed look. The list lives until the next call.
    const DrawList& build(const core::Engine& engine, const core::Object* pressed = nullptr);
    // Builds and draws straight onto the renderer's target.
    void draw(const core::Engine& engine, const core::Object* pressed = nullptr);

    // Where the virtual screen lay on the target in the last frame (for the pointer).
    const PixelRect& viewport() const { return view_; }

    std::size_t spriteRasterisations() const { return sprites_.rasterisations(); }
    std::size_t textRenders() const { return texts_.renders(); }

  private:
    // Asks for every picture any object of the scene may show (hidden ones, every look of an
    // animator, pressed buttons) at its size, so that none is rasterised in the frame that
    // first shows it.
    void prepareSprites(const core::Engine& engine);
    void addObject(const core::Object& o, double time, const core::Object* pressed);
    void addImage(const core::Object& o, const PixelRect& r, double time, bool pressed);
    void addLabel(const core::Object& o, const PixelRect& r);

    SDL_Renderer* renderer_;
    Serials serials_;
    SpriteCache sprites_;
    TextCache texts_;
    DrawList list_;
    PixelRect view_{};
    float scale_ = 0;
    std::uint64_t frames_ = 0;
    const core::Object* preparedFor_ = nullptr;  // the first root of the scene last prepared
    double time_ = 0;                            // of the frame being listed
    const core::Object* pressed_ = nullptr;
};

}  // namespace platform::sdl
