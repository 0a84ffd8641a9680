#include "platform/sdl/scene_renderer.h"

#include <cmath>

#include "core/engine.h"
#include "core/object.h"

namespace platform::sdl {

namespace {

Uint8 channel(float v) {
    float c = v < 0 ? 0 : (v > 1 ? 1 : v);
    return static_cast<Uint8>(std::lround(c * 255.0f));
}

// Unity-like looks of a button that cannot be pressed now, and of one held without a pressed
// picture of its own.
constexpr core::Color kDisabledTint{0.78f, 0.78f, 0.78f, 0.5f};
constexpr core::Color kPressedTint{0.8f, 0.8f, 0.8f, 1.0f};

core::Color times(core::Color a, core::Color b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

void tint(SDL_Texture* t, core::Color c) {
    SDL_SetTextureColorMod(t, channel(c.r), channel(c.g), channel(c.b));
    SDL_SetTextureAlphaMod(t, channel(c.a));
}

SDL_FRect frect(const PixelRect& r) { return {r.x, r.y, r.w, r.h}; }

// Objects that move by fractions of a pixel would shimmer as the filter blends them in;
// corners on whole pixels keep sprites crisp.
PixelRect onWholePixels(const PixelRect& r, int w, int h) {
    return {std::round(r.x), std::round(r.y), static_cast<float>(w), static_cast<float>(h)};
}

constexpr std::uint64_t kSweepEvery = 600;

}  // namespace

SceneRenderer::SceneRenderer(SDL_Renderer* renderer, const std::string& dataDir, core::Log& log)
    : renderer_(renderer), sprites_(renderer, dataDir + "/sprites", log), texts_(renderer, dataDir, log) {}

void SceneRenderer::draw(const core::Engine& engine, const core::Object* pressed) {
    int tw = 0, th = 0;
    SDL_GetRendererOutputSize(renderer_, &tw, &th);

    const core::Camera* camera = nullptr;
    engine.visitShown([&](core::Object& o) {
        camera = o.camera();
        return camera == nullptr;
    });
    view_ = camera ? viewportPixels(camera->viewport, tw, th) : letterbox(tw, th);
    float scale = view_.h / core::kVirtualHeight;
    if (scale != scale_) {
        scale_ = scale;
        sprites_.dropSizes();
        texts_.dropAll();
    }
    if (++frames_ % kSweepEvery == 0) texts_.sweep();

    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    if (view_.w < 1 || view_.h < 1) return;

    core::Color clear = camera ? camera->clearColor : core::Color{0, 0, 0, 1};
    SDL_SetRenderDrawColor(renderer_, channel(clear.r), channel(clear.g), channel(clear.b), 255);
    SDL_Rect clip{static_cast<int>(std::lround(view_.x)), static_cast<int>(std::lround(view_.y)),
                  static_cast<int>(std::lround(view_.w)), static_cast<int>(std::lround(view_.h))};
    SDL_RenderFillRect(renderer_, &clip);
    SDL_RenderSetClipRect(renderer_, &clip);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);

    double time = engine.preciseTime();
    engine.visitShown([&](core::Object& o) {
        drawObject(o, time, pressed);
        return true;
    });
    SDL_RenderSetClipRect(renderer_, nullptr);
}

void SceneRenderer::drawObject(const core::Object& o, double time, const core::Object* pressed) {
    if (!o.image() && !o.animator() && !o.label()) return;
    PixelRect r = toPixels(view_, o.screenRect());
    if (o.image() || o.animator()) drawImage(o, r, time, &o == pressed);
    if (o.label()) drawLabel(o, r);
}

void SceneRenderer::drawImage(const core::Object& o, const PixelRect& r, double time,
                              bool pressed) {
    if (r.w <= 0 || r.h <= 0) return;
    const core::Image* image = o.image();
    const std::string* sprite = nullptr;
    if (const core::Animator* a = o.animator()) {
        const std::string& look = a->currentSprite(time);
        if (!look.empty()) sprite = &look;
    }
    if (!sprite && image) sprite = &image->sprite;
    if (!sprite) return;  // an animator with nothing to show

    core::Color color = image ? image->color : core::Color{};
    if (const core::Button* b = o.button()) {
        if (!b->interactable) {
            color = times(color, kDisabledTint);
        } else if (pressed) {
            if (!b->pressedSprite.empty())
                sprite = &b->pressedSprite;
            else
                color = times(color, kPressedTint);
        }
    }
    if (color.a <= 0) return;

    if (sprite->empty()) {
        SDL_SetRenderDrawColor(renderer_, channel(color.r), channel(color.g), channel(color.b),
                               channel(color.a));
        SDL_FRect f = frect(r);
        SDL_RenderFillRectF(renderer_, &f);
        return;
    }
    int w = rasterSize(r.w), h = rasterSize(r.h);
    SpriteCache::Picture pic = sprites_.get(*sprite, w, h);
    if (!pic.texture) return;
    tint(pic.texture, color);
    PixelRect dst = onWholePixels(r, w, h);
    float fill = 1.0f;
    if (image && image->fillFromSlider && o.slider()) fill = o.slider()->fraction();
    if (fill >= 1.0f) {
        SDL_FRect d = frect(dst);
        SDL_RenderCopyF(renderer_, pic.texture, nullptr, &d);
        return;
    }
    if (fill <= 0.0f) return;
    // A gauge shows the left part of its picture, cut where the value lies.
    SDL_Rect src{0, 0, static_cast<int>(std::lround(static_cast<float>(pic.w) * fill)), pic.h};
    if (src.w <= 0) return;
    SDL_FRect d{dst.x, dst.y, dst.w * static_cast<float>(src.w) / static_cast<float>(pic.w), dst.h};
    SDL_RenderCopyF(renderer_, pic.texture, &src, &d);
}

void SceneRenderer::drawLabel(const core::Object& o, const PixelRect& r) {
    const core::TextLabel& label = *o.label();
    if (label.text.empty() || label.color.a <= 0) return;
    int px = static_cast<int>(std::lround(label.fontSize * scale_));
    if (px < 1) return;
    int wrap = r.w >= 1 ? rasterSize(r.w) : 0;
    TextCache::Picture pic = texts_.get(o, label, px, wrap);
    if (!pic.texture) return;
    tint(pic.texture, label.color);
    float x = r.x + (r.w - static_cast<float>(pic.w)) * 0.5f;
    if (label.align == core::Align::Left)
        x = r.x;
    else if (label.align == core::Align::Right)
        x = r.x + r.w - static_cast<float>(pic.w);
    float y = r.y + (r.h - static_cast<float>(pic.h)) * 0.5f;
    SDL_FRect d{std::round(x), std::round(y), static_cast<float>(pic.w), static_cast<float>(pic.h)};
    SDL_RenderCopyF(renderer_, pic.texture, nullptr, &d);
}

}  // namespace platform::sdl
