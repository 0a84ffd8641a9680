#pragma once

#include <SDL.h>

#include <cstddef>
#include <cstdint>

#include "platform/sdl/damage_rects.h"
#include "platform/sdl/draw_list.h"
#include "platform/sdl/sdl_handles.h"

namespace platform::sdl {

// The window's last picture, kept in a texture. A frame that draws what the last one drew costs
// nothing to draw; one that differs redraws only the rectangles its changes cover. Most frames
// of a game day change a clock digit or a two-frame look, if anything, not the whole room.
class FrameCache {
  public:
    // keepsTarget: the renderer draws on a target that keeps its pixels from one frame to the
    // next (the software renderer on the window's own surface), which then is the kept picture.
    explicit FrameCache(SDL_Renderer* renderer, bool keepsTarget = false)
        : renderer_(renderer), direct_(keepsTarget) {}

    // Brings the kept picture up to date with the list; true when it changed. Where the
    // renderer cannot draw into textures, draws straight onto the screen and returns true.
    bool update(const DrawList& list);
    // Puts the kept picture on the screen (the renderer's own target), for presenting.
    void show();
    // Whether the last change was drawn whole (else only in lastDamage()'s rectangles).
    bool lastWasWhole() const { return whole_; }
    // The kept picture is lost (the renderer reset its targets).
    void invalidate() { valid_ = false; }

    std::size_t fullRedraws() const { return full_; }
    std::size_t partialRedraws() const { return partial_; }
    // Pixels drawn again so far, over every redraw.
    std::uint64_t redrawnPixels() const { return redrawn_; }
    // The rectangles the last partial redraw covered.
    const DamageRects& lastDamage() const { return damage_; }

  private:
    bool ensureTexture(int w, int h);
    void findChanges(const DrawList& list);

    SDL_Renderer* renderer_;
    TexturePtr picture_;
    int w_ = 0, h_ = 0;
    bool valid_ = false;
    bool unsupported_ = false;
    bool direct_ = false;
    bool whole_ = true;
    DrawList last_;
    DamageRects damage_;
    std::size_t full_ = 0, partial_ = 0;
    std::uint64_t redrawn_ = 0;
};

}  // namespace platform::sdl
