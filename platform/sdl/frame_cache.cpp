#include "platform/sdl/frame_cache.h"

#include <algorithm>
#include <cmath>

namespace platform::sdl {

namespace {

bool sameFrame(const DrawList& a, const DrawList& b) {
    return a.targetW == b.targetW && a.targetH == b.targetH && a.view == b.view &&
           a.clear == b.clear;
}

// Past this share of the picture, one full redraw costs less than many clipped ones.
constexpr long kFullShare = 2;  // a half

}  // namespace

void FrameCache::findChanges(const DrawList& list) {
    damage_.clear();
    const auto& now = list.commands;
    const auto& was = last_.commands;
    // What both frames draw alike at their start and at their end needs nothing; only the
    // middle differs. A command that appears or goes (an object shown or hidden) leaves both
    // ends in step.
    std::size_t n = std::min(now.size(), was.size()), head = 0, tail = 0;
    while (head < n && now[head] == was[head])
        ++head;
    while (tail < n - head && now[now.size() - 1 - tail] == was[was.size() - 1 - tail])
        ++tail;
    std::size_t nowEnd = now.size() - tail, wasEnd = was.size() - tail;
    if (nowEnd - head == wasEnd - head) {
        // The same number in between: pair them, and only the pairs that differ count.
        for (std::size_t i = head; i < nowEnd; ++i)
            if (now[i] != was[i]) {
                damage_.add(was[i].dst);
                damage_.add(now[i].dst);
            }
    } else {
        for (std::size_t i = head; i < wasEnd; ++i)
            damage_.add(was[i].dst);
        for (std::size_t i = head; i < nowEnd; ++i)
            damage_.add(now[i].dst);
    }
    damage_.clipTo(list.targetW, list.targetH);
}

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
    whole_ = true;
    if (unsupported_ || list.targetW <= 0 || list.targetH <= 0) {
        replay(renderer_, list);
        return true;
    }
    if (!direct_ && (!ensureTexture(list.targetW, list.targetH) ||
                     SDL_SetRenderTarget(renderer_, picture_.get()) != 0)) {
        unsupported_ = true;
        picture_.reset();
        replay(renderer_, list);
        return true;
    }
    bool changed = true;
    bool full = !valid_ || !sameFrame(list, last_);
    if (!full) {
        findChanges(list);
        changed = !damage_.empty();
        long all = static_cast<long>(list.targetW) * static_cast<long>(list.targetH);
        full = changed && damage_.area() * kFullShare > all;
    }
    if (full) {
        replay(renderer_, list);
        ++full_;
        redrawn_ +=
            static_cast<std::uint64_t>(list.targetW) * static_cast<std::uint64_t>(list.targetH);
    } else if (changed) {
        for (const SDL_Rect& r : damage_.rects())
            replay(renderer_, list, &r);
        ++partial_;
        whole_ = false;
        redrawn_ += static_cast<std::uint64_t>(damage_.area());
    }
    if (!direct_) SDL_SetRenderTarget(renderer_, nullptr);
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
