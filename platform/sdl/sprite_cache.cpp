#include "platform/sdl/sprite_cache.h"

#include <SDL_image.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <sstream>
#include <thread>

#include "core/log.h"

namespace platform::sdl {

namespace {

// A first picture needs a score of sprites; beyond a few threads the gain is lost in memory.
constexpr std::size_t kMostThreads = 4;

SurfacePtr rasterise(const std::string& svg, int w, int h) {
    SDL_RWops* rw = SDL_RWFromConstMem(svg.data(), static_cast<int>(svg.size()));
    if (!rw) return nullptr;
    SurfacePtr s(IMG_LoadSizedSVG_RW(rw, w, h));
    SDL_RWclose(rw);
    return s;
}

// A scene shows its room, desk, boy and buttons at once; rasterising them one after another
// would keep the first picture (and every later panel) waiting for the slowest sum. The files
// are independent, so each core takes the next one. The threads end before this returns.
void rasteriseAll(const std::vector<const std::string*>& svgs, const std::vector<int>& sizes,
                  std::vector<SurfacePtr>& out) {
    std::size_t n = svgs.size();
    out.resize(n);
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        for (std::size_t i = next++; i < n; i = next++)
            out[i] = rasterise(*svgs[i], sizes[2 * i], sizes[2 * i + 1]);
    };
    std::size_t helpers =
        std::min<std::size_t>({n, kMostThreads, std::max(1u, std::thread::hardware_concurrency())});
    std::vector<std::thread> threads;
    for (std::size_t t = 1; t < helpers; ++t)
        threads.emplace_back(work);
    work();
    for (auto& t : threads)
        t.join();
}

}  // namespace

SpriteCache::SpriteCache(SDL_Renderer* renderer, std::string spriteDir, core::Log& log,
                         Serials& serials)
    : renderer_(renderer), dir_(std::move(spriteDir)), log_(log), serials_(serials) {}

SpriteCache::Entry& SpriteCache::entry(const std::string& sprite) {
    auto it = entries_.find(sprite);
    if (it != entries_.end()) return it->second;
    Entry& e = entries_[sprite];
    e.name = sprite;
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
        if (s.w == w && s.h == h) return {s.texture.get(), s.texW, s.texH, s.serial};
    for (const Pending& p : pending_)
        if (p.entry == &e && p.w == w && p.h == h) return {};
    pending_.push_back({&e, w, h});
    return {};
}

bool SpriteCache::rasterisePending() {
    if (pending_.empty()) return false;
    // A few at a time, each batch side by side and then made into textures at once, so no more
    // than a batch of pictures waits in memory beside its textures.
    std::vector<const std::string*> svgs;
    std::vector<int> sizes;
    std::vector<SurfacePtr> surfaces;
    for (std::size_t from = 0; from < pending_.size(); from += kMostThreads) {
        std::size_t to = std::min(pending_.size(), from + kMostThreads);
        svgs.clear();
        sizes.clear();
        for (std::size_t i = from; i < to; ++i) {
            svgs.push_back(&pending_[i].entry->svg);
            sizes.push_back(pending_[i].w);
            sizes.push_back(pending_[i].h);
        }
        rasteriseAll(svgs, sizes, surfaces);
        for (std::size_t i = from; i < to; ++i) {
            Entry& e = *pending_[i].entry;
            SurfacePtr surface = std::move(surfaces[i - from]);
            TexturePtr texture(surface ? SDL_CreateTextureFromSurface(renderer_, surface.get())
                                       : nullptr);
            if (!texture) {
                e.broken = true;
                log_.line("sprite '" + e.name + "': cannot be drawn: " + SDL_GetError());
                continue;
            }
            ++rasterisations_;
            SDL_SetTextureBlendMode(texture.get(), SDL_BLENDMODE_BLEND);
            // Drawn at the size it was rasterised for, so the nearest pixel is the right one.
            SDL_SetTextureScaleMode(texture.get(), SDL_ScaleModeNearest);
            e.sizes.push_back({pending_[i].w, pending_[i].h, std::move(texture), surface->w,
                               surface->h, serials_.take()});
        }
    }
    pending_.clear();
    return true;
}

void SpriteCache::dropSizes() {
    pending_.clear();
    for (auto& [name, e] : entries_)
        e.sizes.clear();
}

}  // namespace platform::sdl
