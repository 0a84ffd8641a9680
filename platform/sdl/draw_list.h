#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

namespace platform::sdl {

// One picture or filled rectangle of a frame, in target pixels.
struct DrawCommand {
    SDL_Texture* texture = nullptr;  // none: a filled rectangle of the colour
    // What the texture holds: a texture may be made again at the address of a freed one.
    std::uint64_t serial = 0;
    SDL_Rect src{};  // w 0: the whole texture
    SDL_FRect dst{};
    SDL_Color color{255, 255, 255, 255};
};

// Everything a frame draws, in order, so that two frames can be compared before drawing.
struct DrawList {
    int targetW = 0, targetH = 0;
    SDL_Rect view{};  // the camera's viewport; black outside
    SDL_Color clear{0, 0, 0, 255};
    std::vector<DrawCommand> commands;
};

inline bool operator==(const SDL_Rect& a, const SDL_Rect& b) {
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}
inline bool operator==(const SDL_FRect& a, const SDL_FRect& b) {
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}
inline bool operator==(const SDL_Color& a, const SDL_Color& b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}
inline bool operator==(const DrawCommand& a, const DrawCommand& b) {
    return a.texture == b.texture && a.serial == b.serial && a.src == b.src && a.dst == b.dst &&
           a.color == b.color;
}
inline bool operator!=(const DrawCommand& a, const DrawCommand& b) {
    return !(a == b);
}

// Numbers every texture a renderer's caches make, for DrawCommand::serial.
class Serials {
  public:
    std::uint64_t take() { return next_++; }

  private:
    std::uint64_t next_ = 1;
};

// Draws the list onto the renderer's present target; with a clip, only inside it.
void replay(SDL_Renderer* renderer, const DrawList& list, const SDL_Rect* clip = nullptr);

}  // namespace platform::sdl
