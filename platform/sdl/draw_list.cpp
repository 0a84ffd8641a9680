/*
 * Paints a recorded frame in layers: black over the whole area, the clear colour over the view,
 * then the commands in list order, so later ones cover earlier ones. The renderer's clip rectangle
 * is narrowed on the way and unset again on every return.
 */
#include "platform/sdl/draw_list.h"

namespace platform::sdl {

namespace {

bool touches(const SDL_FRect& r, const SDL_Rect& clip) {
    // The comparisons are strict, so a rectangle that only shares an edge with the clip is
    // skipped.
    return r.x < static_cast<float>(clip.x + clip.w) && r.x + r.w > static_cast<float>(clip.x) &&
           r.y < static_cast<float>(clip.y + clip.h) && r.y + r.h > static_cast<float>(clip.y);
}

}  // namespace

void replay(SDL_Renderer* renderer, const DrawList& list, const SDL_Rect* clip) {
    SDL_Rect all{0, 0, list.targetW, list.targetH};
    const SDL_Rect& area = clip ? *clip : all;
    // Clearing ignores the clip rectangle, so the bars and the background are filled instead.
    SDL_RenderSetClipRect(renderer, &area);
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderFillRect(renderer, &area);
    if (list.view.w <= 0 || list.view.h <= 0) {
        SDL_RenderSetClipRect(renderer, nullptr);
        return;
    }
    SDL_SetRenderDrawColor(renderer, list.clear.r, list.clear.g, list.clear.b, 255);
    SDL_RenderFillRect(renderer, &list.view);
    // Commands are held to the overlap of area and view, so a picture hanging over the view's edge
    // cannot paint the black bars.
    SDL_Rect inside{};
    if (!SDL_IntersectRect(&area, &list.view, &inside)) {
        SDL_RenderSetClipRect(renderer, nullptr);
        return;
    }
    SDL_RenderSetClipRect(renderer, &inside);
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    for (const DrawCommand& c : list.commands) {
        if (!touches(c.dst, inside)) continue;
        if (!c.texture) {
            SDL_SetRenderDrawColor(renderer, c.color.r, c.color.g, c.color.b, c.color.a);
            SDL_RenderFillRectF(renderer, &c.dst);
            continue;
        }
        // Colour and alpha modulation stay with the texture, so they are set before each copy;
        // otherwise a texture used twice would keep its earlier tint.
        SDL_SetTextureColorMod(c.texture, c.color.r, c.color.g, c.color.b);
        SDL_SetTextureAlphaMod(c.texture, c.color.a);
        SDL_RenderCopyF(renderer, c.texture, c.src.w > 0 ? &c.src : nullptr, &c.dst);
    }
    SDL_RenderSetClipRect(renderer, nullptr);
}

}  // namespace platform::sdl
