#include "app/page/canvas_renderer.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>

#include "core/engine.h"
#include "core/object.h"
#include "core/regular_file.h"

// The page's side (page.js) of drawing: sprites it decodes and rasterises, texts it sets in
// the game's font, and the frame list it draws.
// clang-format off
EM_JS(void, page_add_sprite, (int id, const char* name, const char* svg, int size), {
    StudyRoomPage.addSprite(id, UTF8ToString(name), HEAPU8.slice(svg, svg + size));
});
// 1 when the page already has the picture's SVG (from the data, as it arrived).
EM_JS(int, page_adopt_sprite, (int id, const char* name), {
    return StudyRoomPage.adoptSprite(id, UTF8ToString(name)) ? 1 : 0;
});
EM_JS(void, page_drop_sizes, (), { StudyRoomPage.dropSizes(); });
EM_JS(int, page_line_width, (const char* text, int len, int px, int bold), {
    return StudyRoomPage.lineWidth(UTF8ToString(text, len), px, bold);
});
EM_JS(int, page_line_skip, (int px, int bold), { return StudyRoomPage.lineSkip(px, bold); });
EM_JS(int, page_set_text, (int id, const char* text, int px, int bold, int align), {
    return StudyRoomPage.setText(id, UTF8ToString(text), px, bold, align);
});
EM_JS(void, page_drop_text, (int id), { StudyRoomPage.dropText(id); });
EM_JS(int, page_draw, (const float* list, int count), {
    return StudyRoomPage.draw(HEAPF32.subarray(list >> 2, (list >> 2) + count));
});
// clang-format on

namespace platform::web {

namespace {

// The list's operations; page.js reads the same numbers.
constexpr float kFill = 1, kSprite = 2, kText = 3;
// page.js's answer to a text whose characters need a font still on its way.
constexpr int kFontsComing = -1;
constexpr std::uint64_t kSweepEvery = 600;

float clamp01(float v) {
    return v < 0 ? 0 : (v > 1 ? 1 : v);
}

}  // namespace

CanvasRenderer::CanvasRenderer(std::string dataDir) : dataDir_(std::move(dataDir)) {}

CanvasRenderer::~CanvasRenderer() {
    for (auto& [owner, t] : texts_)
        if (t.id) page_drop_text(t.id);
}

CanvasRenderer::Drawn CanvasRenderer::draw(const core::Engine& engine, int w, int h,
                                           const std::vector<const core::Object*>& pressed,
                                           const Clock* clock) {
    FrameView frame = frameView(engine, w, h);
    view_ = frame.view;
    float scale = view_.h / core::kVirtualHeight;
    if (scale != scale_) {
        scale_ = scale;
        page_drop_sizes();
    }
    if (++frames_ % kSweepEvery == 0) sweep();

    list_.clear();
    loops_.clear();
    // Header: canvas size, the viewport on whole pixels, its clear colour.
    float vx = std::round(view_.x), vy = std::round(view_.y);
    list_.insert(list_.end(),
                 {static_cast<float>(w), static_cast<float>(h), vx, vy,
                  std::round(view_.x + view_.w) - vx, std::round(view_.y + view_.h) - vy,
                  clamp01(frame.clear.r), clamp01(frame.clear.g), clamp01(frame.clear.b)});
    if (view_.w >= 1 && view_.h >= 1) {
        time_ = engine.preciseTime();
        pressed_ = pressed;
        if (clock) findLoops(engine);
        engine.visitShown([this](core::Object& o) {
            std::size_t at = list_.size();
            addObject(o);
            if (!loops_.empty()) placeInLoops(o, at);
            return true;
        });
    }
    Drawn drawn;
    if (fontsComing_) {
        // Not shown: a label waits for its font (drawn.whole stays false, so the loop goes on).
        fontsComing_ = false;
        lastWhole_ = false;
        drawn.changed = true;
        return drawn;
    }
    if (clock) {
        loops_.erase(std::remove_if(loops_.begin(), loops_.end(),
                                    [](const LoopLayers::Candidate& c) { return !c.met; }),
                     loops_.end());
        drawn.loopsOwn =
            layers_.take(loops_, list_, view_, clock->frame, clock->shownAtMs, clock->stepMs);
    } else {
        layers_.clear();
        drawn.loopsOwn = false;
    }
    if (lastWhole_ && list_ == last_) {
        drawn.whole = true;
        return drawn;
    }
    drawn.changed = true;
    lastWhole_ = page_draw(list_.data(), static_cast<int>(list_.size())) != 0;
    last_.swap(list_);
    drawn.whole = lastWhole_;
    return drawn;
}

void CanvasRenderer::findLoops(const core::Engine& engine) {
    engine.visitShown([this](core::Object& o) {
        for (const auto& c : o.components()) {
            LoopLayers::Candidate candidate;
            if (c->loop(candidate.track) && candidate.track.target)
                loops_.push_back(std::move(candidate));
        }
        return true;
    });
}

void CanvasRenderer::placeInLoops(const core::Object& o, std::size_t at) {
    for (LoopLayers::Candidate& c : loops_) {
        const core::Object* target = c.track.target;
        if (&o == target) {
            c.met = true;
            c.begin = at;
            c.end = list_.size();
            continue;
        }
        // Below the target: its commands follow the target's, before anything after it.
        if (!c.met) continue;
        const core::Object* p = o.parent();
        while (p && p != target)
            p = p->parent();
        if (!p) continue;
        c.end = list_.size();
        if (o.space != target->space) c.sameSpace = false;
    }
}

void CanvasRenderer::addObject(const core::Object& o) {
    if (!o.image() && !o.animator() && !o.label()) return;
    PixelRect r = toPixels(view_, o.screenRect());
    if (o.image() || o.animator()) addImage(o, r);
    if (o.label()) addLabel(o, r);
}

void CanvasRenderer::addImage(const core::Object& o, const PixelRect& r) {
    if (r.w <= 0 || r.h <= 0) return;
    ImageLook look;
    const bool held = std::find(pressed_.begin(), pressed_.end(), &o) != pressed_.end();
    if (!imageLook(o, time_, held, look)) return;
    const core::Color& c = look.color;
    if (look.sprite->empty()) {
        list_.insert(list_.end(), {kFill, r.x, r.y, r.w, r.h, clamp01(c.r), clamp01(c.g),
                                   clamp01(c.b), clamp01(c.a)});
        return;
    }
    if (look.fill <= 0) return;
    int w = rasterSize(r.w), h = rasterSize(r.h);
    // Corners on whole pixels: a picture drawn at the size it was rasterised for stays sharp.
    list_.insert(list_.end(), {kSprite, static_cast<float>(spriteId(*look.sprite)), std::round(r.x),
                               std::round(r.y), static_cast<float>(w), static_cast<float>(h),
                               look.fill < 1 ? look.fill : 1.0f, clamp01(c.r), clamp01(c.g),
                               clamp01(c.b), clamp01(c.a)});
}

void CanvasRenderer::addLabel(const core::Object& o, const PixelRect& r) {
    const core::TextLabel& label = *o.label();
    if (label.text.empty() || label.color.a <= 0) return;
    int px = static_cast<int>(std::lround(label.fontSize * scale_));
    if (px < 1) return;
    int boxW = r.w >= 1 ? rasterSize(r.w) : 0, boxH = r.h >= 1 ? rasterSize(r.h) : 0;
    const Text* t = text(o, label, px, boxW, boxH);
    if (!t || !t->id) return;
    float x = alignedX(label.align, r.x, r.w, static_cast<float>(t->w));
    float y = r.y + (r.h - static_cast<float>(t->h)) * 0.5f;
    const core::Color& c = label.color;
    list_.insert(list_.end(), {kText, static_cast<float>(t->id), std::round(x), std::round(y),
                               static_cast<float>(t->w), static_cast<float>(t->h), clamp01(c.r),
                               clamp01(c.g), clamp01(c.b), clamp01(c.a)});
}

const CanvasRenderer::Text* CanvasRenderer::text(const core::Object& o,
                                                 const core::TextLabel& label, int px, int boxW,
                                                 int boxH) {
    Text& t = texts_[&o];
    if (t.key.matches(o, label, px, boxW, boxH)) return &t;
    if (t.id) page_drop_text(t.id);
    t.key.take(o, label, px, boxW, boxH);
    t.id = nextText_++;
    const LabelKey& k = t.key;
    int size = labelTextSize(k.text, k.wrap, px, k.bold, boxW, boxH, *this);
    // A wrapping label goes to the page in the lines the rule broke it into.
    int wrapW = wrapWidth(k.wrap, boxW);
    std::string lines;
    if (wrapW > 0)
        for (const std::string& line : wrapLines(k.text, size, k.bold, wrapW, *this)) {
            if (!lines.empty()) lines += '\n';
            lines += line;
        }
    int packed = page_set_text(t.id, wrapW > 0 ? lines.c_str() : k.text.c_str(), size,
                               k.bold ? 1 : 0, static_cast<int>(k.align));
    if (packed == kFontsComing) {
        // Laid out again on a later frame, with the font it needs; this frame is not shown.
        texts_.erase(&o);
        fontsComing_ = true;
        return nullptr;
    }
    t.w = packed >> 16;
    t.h = packed & 0xffff;
    if (packed <= 0) {
        page_drop_text(t.id);
        t.id = 0;
    }
    return &t;
}

int CanvasRenderer::spriteId(const std::string& name) {
    auto it = sprites_.find(name);
    if (it != sprites_.end()) return it->second;
    int id = static_cast<int>(sprites_.size()) + 1;
    sprites_.emplace(name, id);
    // The first scene's pictures the page took from the data as it arrived; any other is read
    // here (the scene loader has made sure the file is there), and the browser decodes it.
    if (page_adopt_sprite(id, name.c_str())) return id;
    const std::string svg =
        core::readRegularFile(dataDir_ + "/sprites/" + name + ".svg", core::kDataFileLimit)
            .text.value_or(std::string());
    page_add_sprite(id, name.c_str(), svg.data(), static_cast<int>(svg.size()));
    return id;
}

void CanvasRenderer::sweep() {
    for (auto it = texts_.begin(); it != texts_.end();) {
        if (it->second.key.owner) {
            ++it;
            continue;
        }
        if (it->second.id) page_drop_text(it->second.id);
        it = texts_.erase(it);
    }
}

int CanvasRenderer::lineWidth(std::string_view line, int pixelSize, bool bold) {
    return page_line_width(line.data(), static_cast<int>(line.size()), pixelSize, bold ? 1 : 0);
}

int CanvasRenderer::lineSkip(int pixelSize, bool bold) {
    return page_line_skip(pixelSize, bold ? 1 : 0);
}

int CanvasRenderer::wrappedHeight(std::string_view text, int pixelSize, bool bold, int wrapW) {
    return static_cast<int>(wrapLines(text, pixelSize, bold, wrapW, *this).size()) *
           lineSkip(pixelSize, bold);
}

}  // namespace platform::web
