#pragma once

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/sdl/draw_list.h"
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
    SpriteCache(SDL_Renderer* renderer, std::string spriteDir, core::Log& log, Serials& serials);

    struct Picture {
        SDL_Texture* texture = nullptr;
        int w = 0, h = 0;  // of the texture, which keeps the file's proportions
        std::uint64_t serial = 0;
    };
    // The sprite at that size if it is ready. Otherwise empty, and a size not rasterised yet
    // is noted for rasterisePending(); a sprite whose file is missing or cannot be drawn stays
    // empty (logged once).
    Picture get(const std::string& sprite, int w, int h);
    // Rasterises every noted size at once, side by side on the machine's cores; false if none
    // was noted.
    bool rasterisePending();

    // Forgets every rasterised size (the picture is drawn at another scale now).
    void dropSizes();

    std::size_t rasterisations() const { return rasterisations_; }

  private:
    struct Sized {
        int w, h;
        TexturePtr texture;
        int texW, texH;
        std::uint64_t serial;
    };
    struct Entry {
        std::string name;
        std::string svg;
        bool broken = false;
        std::vector<Sized> sizes;
    };
    struct Pending {
        Entry* entry;
        int w, h;
    };
    Entry& entry(const std::string& sprite);

    SDL_Renderer* renderer_;
    std::string dir_;
    core::Log& log_;
    Serials& serials_;
    std::unordered_map<std::string, Entry> entries_;
    std::vector<Pending> pending_;
    std::size_t rasterisations_ = 0;
};

}  // namespace platform::sdl
