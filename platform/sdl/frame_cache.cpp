#include "platform/sdl/frame_cache.h"

#include <algorithm>
#include <cmath>

namespace platform::sdl {

namespace {

// Grows a pixel box to hold a drawn rectangle, rounded outwards with a pixel to spare for the
// edge a filled rectangle may touch.
void include(SDL_Rect& box, bool& any, const SDL_FRect& r) {
    if (r.w <= 0 || r.h <= 0) return;
    int x0 = static_cast<int>(std::floor(r.x)) - 1, y0 = static_cast<int>(std::floor(r.y)) - 1;
    int x1 = static_cast<int>(std::ceil(r.x + r.w)) + 1;
    int y1 = static_cast<int>(std::ceil(r.y + r.h)) + 1;
    if (!any) {
        box = {x0, y0, x1 - x0, y1 - y0};
        any = true;
        return;
    }
    int bx1 = box.x + box.w, by1 = box.y + box.h;
    box.x = std::min(box.x, x0);
    box.y = std::min(box.y, y0);
    box.w = std::max(bx1, x1) - box.x;
    box.h = std::max(by1, y1) - box.y;
}

bool sameFrame(const DrawList& a, const DrawList& b) {
    return a.targetW == b.targetW && a.targetH == b.targetH && a.view == b.view &&
           a.clear == b.clear && a.commands.size() == b.commands.size();
}

}  // namespace

bool FrameCache::ensureTexture(int w, int h) {
    if (picture_ && w == w_ && h == h_) return true;
    picture_.reset(
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h));
    w_ = w;
    h_ = h;
    valid_ = false;
    if (!picture_) return false;
    SDL_SetTextureBlendMode(picture_.get(), SDL_BLENDMODE_NONE);
    SDL_SetTextureScaleMode(picture_.get(), SDL_ScaleModeNearest);
    return true;
}

bool FrameCache::update(const DrawList& list) {
    if (unsupported_ || list.targetW <= 0 || list.targetH <= 0) {
        replay(renderer_, list);
        return true;
    }
    if (!ensureTexture(list.targetW, list.targetH) ||
        SDL_SetRenderTarget(renderer_, picture_.get()) != 0) {
        unsupported_ = true;
        picture_.reset();
        replay(renderer_, list);
        return true;
    }
    bool changed = true;
    if (!valid_ || !sameFrame(list, last_)) {
        replay(renderer_, list);
        ++full_;
    } else {
        SDL_Rect box{};
        bool any = false;
        for (std::size_t i = 0; i < list.commands.size(); ++i)
            if (list.commands[i] != last_.commands[i]) {
                include(box, any, last_.commands[i].dst);
                include(box, any, list.commands[i].dst);
            }
        SDL_Rect all{0, 0, list.targetW, list.targetH}, clip{};
        changed = any && SDL_IntersectRect(&box, &all, &clip);
        if (changed) {
            replay(renderer_, list, &clip);
            ++partial_;
        }
    }
    SDL_SetRenderTarget(renderer_, nullptr);
    valid_ = true;
    if (changed) {
        last_.targetW = list.targetW;
        last_.targetH = list.targetH;
        last_.view = list.view;
        last_.clear = list.clear;
        last_.commands.assign(list.commands.begin(), list.commands.end());
    }
    return changed;
}

void FrameCache::show() {
    if (picture_ && valid_) SDL_RenderCopy(renderer_, picture_.get(), nullptr, nullptr);
}

}  // namespace platform::sdl
