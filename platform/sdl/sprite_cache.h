#pragma once

#include <SDL.h>

#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/sdl/sdl_handles.h"

namespace core {
class Log;
}

namespace platform::sdl {

// Our SVG sprites rasterised at the pixel size they are drawn at, one texture per sprite and
// size. The file is read once; a size is rasterised the first time it is asked for and kept
// until the scale of the picture changes.
class SpriteCache {
  public:
    SpriteCache(SDL_Renderer* renderer, std::string spriteDir, core::Log& log);

    struct Picture {
        SDL_Texture* texture = nullptr;
        int w = 0, h = 0;  // of the texture, which keeps the file's proportions
    };
    // Empty for a sprite whose file is missing or cannot be drawn (logged once).
    Picture get(const std::string& sprite, int w, int h);

    // Forgets every rasterised size (the picture is drawn at another scale now).
    void dropSizes();

    std::size_t rasterisations() const { return rasterisations_; }

  private:
    struct Sized {
        int w, h;
        TexturePtr texture;
        int texW, texH;
    };
    struct Entry {
        std::string svg;
        bool broken = false;
        std::vector<Sized> sizes;
    };
    Entry& entry(const std::string& sprite);

    SDL_Renderer* renderer_;
    std::string dir_;
    core::Log& log_;
    std::unordered_map<std::string, Entry> entries_;
    std::size_t rasterisations_ = 0;
};

}  // namespace platform::sdl
