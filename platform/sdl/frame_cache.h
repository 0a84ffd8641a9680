#pragma once

#include <SDL.h>

#include <cstddef>

#include "platform/sdl/draw_list.h"
#include "platform/sdl/sdl_handles.h"

namespace platform::sdl {

// The window's last picture, kept in a texture. A frame that draws what the last one drew costs
// nothing to draw; one that differs redraws only the band its changes cover. Most frames of a
// game day change a clock digit or a two-frame look, if anything, not the whole room.
class FrameCache {
  public:
    explicit FrameCache(SDL_Renderer* renderer) : renderer_(renderer) {}

    // Brings the kept picture up to date with the list; true when it changed. Where the
    // renderer cannot draw into textures, draws straight onto the screen and returns true.
    bool update(const DrawList& list);
    // Puts the kept picture on the screen (the renderer's own target), for presenting.
    void show();
    // The kept picture is lost (the renderer reset its targets).
    void invalidate() { valid_ = false; }

    std::size_t fullRedraws() const { return full_; }
    std::size_t partialRedraws() const { return partial_; }

  private:
    bool ensureTexture(int w, int h);

    SDL_Renderer* renderer_;
    TexturePtr picture_;
    int w_ = 0, h_ = 0;
    bool valid_ = false;
    bool unsupported_ = false;
    DrawList last_;
    std::size_t full_ = 0, partial_ = 0;
};

}  // namespace platform::sdl
