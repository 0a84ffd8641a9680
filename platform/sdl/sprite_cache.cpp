#include "platform/sdl/sprite_cache.h"

#include <SDL_image.h>

#include <fstream>
#include <sstream>

#include "core/log.h"

namespace platform::sdl {

SpriteCache::SpriteCache(SDL_Renderer* renderer, std::string spriteDir, core::Log& log)
    : renderer_(renderer), dir_(std::move(spriteDir)), log_(log) {}

SpriteCache::Entry& SpriteCache::entry(const std::string& sprite) {
    auto it = entries_.find(sprite);
    if (it != entries_.end()) return it->second;
    Entry& e = entries_[sprite];
    std::ifstream in(dir_ + "/" + sprite + ".svg", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    e.svg = text.str();
    if (!in || e.svg.empty()) {
        e.broken = true;
        log_.line("sprite '" + sprite + "': cannot read " + dir_ + "/" + sprite + ".svg");
    }
    return e;
}

SpriteCache::Picture SpriteCache::get(const std::string& sprite, int w, int h) {
    Entry& e = entry(sprite);
    if (e.broken) return {};
    for (auto& s : e.sizes)
        if (s.w == w && s.h == h) return {s.texture.get(), s.texW, s.texH};

    SDL_RWops* rw = SDL_RWFromConstMem(e.svg.data(), static_cast<int>(e.svg.size()));
    SurfacePtr surface(rw ? IMG_LoadSizedSVG_RW(rw, w, h) : nullptr);
    if (rw) SDL_RWclose(rw);
    TexturePtr texture(surface ? SDL_CreateTextureFromSurface(renderer_, surface.get()) : nullptr);
    if (!texture) {
        e.broken = true;
        log_.line("sprite '" + sprite + "': cannot be drawn: " + SDL_GetError());
        return {};
    }
    ++rasterisations_;
    SDL_SetTextureBlendMode(texture.get(), SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture.get(), SDL_ScaleModeLinear);
    Picture p{texture.get(), surface->w, surface->h};
    e.sizes.push_back({w, h, std::move(texture), surface->w, surface->h});
    return p;
}

void SpriteCache::dropSizes() {
    for (auto& [name, e] : entries_)
        e.sizes.clear();
}

}  // namespace platform::sdl
