#include "platform/sdl/scene_renderer.h"

#include <cmath>

#include "core/engine.h"
#include "core/object.h"
#include "platform/common/looks.h"

namespace platform::sdl {

namespace {

Uint8 channel(float v) {
    float c = v < 0 ? 0 : (v > 1 ? 1 : v);
    return static_cast<Uint8>(std::lround(c * 255.0f));
}

SDL_Color toSdl(core::Color c) {
    return {channel(c.r), channel(c.g), channel(c.b), channel(c.a)};
}

int whole(float v) {
    return static_cast<int>(std::lround(v));
}

constexpr std::uint64_t kSweepEvery = 600;
// Pictures up to this fraction of the viewport are rasterised when a scene loads.
constexpr long kLargestPrepared = 8;

}  // namespace

SceneRenderer::SceneRenderer(SDL_Renderer* renderer, const std::string& dataDir, core::Log& log)
    : renderer_(renderer),
      sprites_(renderer, dataDir + "/sprites", log, serials_),
      texts_(renderer, log, serials_) {}

const DrawList& SceneRenderer::build(const core::Engine& engine, const core::Object* pressed) {
    int tw = 0, th = 0;
    SDL_GetRendererOutputSize(renderer_, &tw, &th);

    FrameView frame = frameView(engine, tw, th);
    view_ = frame.view;
    float scale = view_.h / core::kVirtualHeight;
    if (scale != scale_) {
        scale_ = scale;
        sprites_.dropSizes();
        texts_.dropAll();
        preparedFor_ = nullptr;
    }
    if (++frames_ % kSweepEvery == 0) texts_.sweep();

    list_.targetW = tw;
    list_.targetH = th;
    list_.view = {whole(view_.x), whole(view_.y), whole(view_.x + view_.w) - whole(view_.x),
                  whole(view_.y + view_.h) - whole(view_.y)};
    list_.clear = toSdl(frame.clear);
    list_.commands.clear();
    if (view_.w < 1 || view_.h < 1) return list_;

    const core::Object* first =
        engine.sceneRoots().empty() ? nullptr : engine.sceneRoots().front().get();
    if (first != preparedFor_) {
        preparedFor_ = first;
        prepareSprites(engine);
    }
    time_ = engine.preciseTime();
    pressed_ = pressed;
    auto addAll = [&] {
        list_.commands.clear();
        // Only `this` in the capture: it fits std::function without a heap block.
        engine.visitShown([this](core::Object& o) {
            addObject(o, time_, pressed_);
            return true;
        });
    };
    addAll();
    // Pictures this frame shows for the first time are rasterised together, then the frame
    // is listed again with them in place.
    if (sprites_.rasterisePending()) addAll();
    return list_;
}

void SceneRenderer::draw(const core::Engine& engine, const core::Object* pressed) {
    replay(renderer_, build(engine, pressed));
}

void SceneRenderer::prepareSprites(const core::Engine& engine) {
    // Pictures as big as a panel are left for when they are first shown: kept ready, the
    // evening and night rooms and every hidden panel would hold more memory than the rest of the
    // game together, and one such picture costs a frame of a few milliseconds when it comes.
    long largest = static_cast<long>(view_.w * view_.h) / kLargestPrepared;
    engine.visitAll([this, largest](core::Object& o) {
        if (!o.image() && !o.animator()) return true;
        PixelRect r = toPixels(view_, o.screenRect());
        if (r.w <= 0 || r.h <= 0) return true;
        int w = rasterSize(r.w), h = rasterSize(r.h);
        if (static_cast<long>(w) * h > largest) return true;
        auto want = [&](const std::string& sprite) {
            if (!sprite.empty()) sprites_.get(sprite, w, h);
        };
        if (o.image()) want(o.image()->sprite);
        if (const core::Animator* a = o.animator()) {
            want(a->idle);
            for (const core::AnimLook& look : a->looks)
                for (const std::string& f : look.frames)
                    want(f);
        }
        if (o.button()) want(o.button()->pressedSprite);
        return true;
    });
    sprites_.rasterisePending();
}

void SceneRenderer::addObject(const core::Object& o, double time, const core::Object* pressed) {
    if (!o.image() && !o.animator() && !o.label()) return;
    PixelRect r = toPixels(view_, o.screenRect());
    if (o.image() || o.animator()) addImage(o, r, time, &o == pressed);
    if (o.label()) addLabel(o, r);
}

void SceneRenderer::addImage(const core::Object& o, const PixelRect& r, double time, bool pressed) {
    if (r.w <= 0 || r.h <= 0) return;
    ImageLook look;
    if (!imageLook(o, time, pressed, look)) return;
    const std::string* sprite = look.sprite;
    DrawCommand c;
    c.color = toSdl(look.color);
    if (c.color.a == 0) return;
    if (sprite->empty()) {
        c.dst = {r.x, r.y, r.w, r.h};
        list_.commands.push_back(c);
        return;
    }
    int w = rasterSize(r.w), h = rasterSize(r.h);
    SpriteCache::Picture pic = sprites_.get(*sprite, w, h);
    if (!pic.texture) return;
    c.texture = pic.texture;
    c.serial = pic.serial;
    // Corners on whole pixels: a picture drawn at the size it was rasterised for stays sharp.
    c.dst = {std::round(r.x), std::round(r.y), static_cast<float>(w), static_cast<float>(h)};
    float fill = look.fill;
    if (fill < 1.0f) {
        // A gauge shows the left part of its picture, cut where the value lies.
        int cut = static_cast<int>(std::lround(static_cast<float>(pic.w) * fill));
        if (cut <= 0) return;
        c.src = {0, 0, cut, pic.h};
        c.dst.w = c.dst.w * static_cast<float>(cut) / static_cast<float>(pic.w);
    }
    list_.commands.push_back(c);
}

void SceneRenderer::addLabel(const core::Object& o, const PixelRect& r) {
    const core::TextLabel& label = *o.label();
    if (label.text.empty() || label.color.a <= 0) return;
    int px = static_cast<int>(std::lround(label.fontSize * scale_));
    if (px < 1) return;
    int boxW = r.w >= 1 ? rasterSize(r.w) : 0, boxH = r.h >= 1 ? rasterSize(r.h) : 0;
    TextCache::Picture pic = texts_.get(o, label, px, boxW, boxH);
    if (!pic.texture) return;
    float x = alignedX(label.align, r.x, r.w, static_cast<float>(pic.w));
    float y = r.y + (r.h - static_cast<float>(pic.h)) * 0.5f;
    DrawCommand c;
    c.texture = pic.texture;
    c.serial = pic.serial;
    c.color = toSdl(label.color);
    c.dst = {std::round(x), std::round(y), static_cast<float>(pic.w), static_cast<float>(pic.h)};
    list_.commands.push_back(c);
}

}  // namespace platform::sdl
