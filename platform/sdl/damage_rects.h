#pragma once

#include <SDL.h>

#include <cstddef>
#include <vector>

namespace platform::sdl {

// The parts of a picture that must be drawn again, as a short list of pixel rectangles. Two
// small changes far apart stay two small rectangles: one is merged into another only when they
// overlap or nearly touch (a few pixels apart, where one rectangle costs less than two), or when
// the list is full, then into the one it grows the least.
class DamageRects {
  public:
    static constexpr int kNear = 8;           // pixels between rectangles that still merge
    static constexpr std::size_t kMost = 16;  // rectangles kept at most

    DamageRects() { rects_.reserve(kMost + 1); }

    void clear() { rects_.clear(); }
    // Adds a drawn rectangle, rounded outwards to whole pixels with one to spare for the edge
    // a filled rectangle may touch.
    void add(const SDL_FRect& r);
    void add(SDL_Rect r);
    // Cuts every rectangle to the picture; drops what lies outside it.
    void clipTo(int width, int height);

    const std::vector<SDL_Rect>& rects() const { return rects_; }
    bool empty() const { return rects_.empty(); }
    long area() const;

  private:
    std::vector<SDL_Rect> rects_;
};

}  // namespace platform::sdl
