/*
 * Gathers the changed areas of a picture into a short list of whole-pixel rectangles. Both forms
 * of add() end in the integer one, which merges neighbours and holds the list to kMost; clipTo()
 * and area() then work on that list.
 */
#include "platform/sdl/damage_rects.h"

#include <algorithm>
#include <cmath>

namespace platform::sdl {

namespace {

SDL_Rect unite(const SDL_Rect& a, const SDL_Rect& b) {
    int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    int x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
    return {x0, y0, x1 - x0, y1 - y0};
}

bool near(const SDL_Rect& a, const SDL_Rect& b) {
    // With kNear at 8, a rectangle ending at x 10 merges with one starting at 18, but not with one
    // at 19.
    int k = DamageRects::kNear;
    return a.x <= b.x + b.w + k && b.x <= a.x + a.w + k && a.y <= b.y + b.h + k &&
           b.y <= a.y + a.h + k;
}

long areaOf(const SDL_Rect& r) {
    return static_cast<long>(r.w) * static_cast<long>(r.h);
}

}  // namespace

void DamageRects::add(const SDL_FRect& r) {
    // Written as a negated test so that a NaN size is turned away too.
    if (!(r.w > 0) || !(r.h > 0)) return;
    // From x 10.2 with width 5, the pixels run from 9 to 17.
    int x0 = static_cast<int>(std::floor(r.x)) - 1, y0 = static_cast<int>(std::floor(r.y)) - 1;
    int x1 = static_cast<int>(std::ceil(r.x + r.w)) + 1;
    int y1 = static_cast<int>(std::ceil(r.y + r.h)) + 1;
    add(SDL_Rect{x0, y0, x1 - x0, y1 - y0});
}

void DamageRects::add(SDL_Rect r) {
    if (r.w <= 0 || r.h <= 0) return;
    // A merge makes a bigger rectangle that may now reach others: merge until nothing is near.
    for (bool merged = true; merged;) {
        merged = false;
        for (std::size_t i = 0; i < rects_.size(); ++i)
            if (near(rects_[i], r)) {
                r = unite(rects_[i], r);
                // Order carries no meaning, so the last entry fills the hole.
                rects_[i] = rects_.back();
                rects_.pop_back();
                merged = true;
                break;
            }
    }
    if (rects_.size() < kMost) {
        rects_.push_back(r);
        return;
    }
    std::size_t best = 0;
    long growth = -1;
    for (std::size_t i = 0; i < rects_.size(); ++i) {
        // Nothing left in the list overlaps r, so the growth cannot be negative and -1 can mean
        // that none is chosen yet.
        long g = areaOf(unite(rects_[i], r)) - areaOf(rects_[i]) - areaOf(r);
        if (growth < 0 || g < growth) {
            growth = g;
            best = i;
        }
    }
    SDL_Rect u = unite(rects_[best], r);
    rects_[best] = rects_.back();
    rects_.pop_back();
    // The union may reach other rectangles, so it goes through the merging again; the list now has
    // a free place.
    add(u);
}

void DamageRects::clipTo(int width, int height) {
    SDL_Rect all{0, 0, width, height};
    std::size_t keep = 0;
    for (const SDL_Rect& r : rects_) {
        SDL_Rect cut{};
        if (SDL_IntersectRect(&r, &all, &cut)) rects_[keep++] = cut;
    }
    rects_.resize(keep);
}

long DamageRects::area() const {
    long sum = 0;
    for (const SDL_Rect& r : rects_)
        sum += areaOf(r);
    return sum;
}

}  // namespace platform::sdl
