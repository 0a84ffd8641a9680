#include "app/page/loop_layers.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>

#include "core/object.h"

// clang-format off
EM_JS(int, page_layer, (int id, const float* content, int count, int kind, const float* keys,
                        int keyCount, double startMs, double stepMs, const float* view), {
    return StudyRoomPage.layer(id, HEAPF32.slice(content >> 2, (content >> 2) + count), kind,
                               HEAPF32.slice(keys >> 2, (keys >> 2) + keyCount), startMs, stepMs,
                               HEAPF32.slice(view >> 2, (view >> 2) + 4));
});
EM_JS(void, page_drop_layer, (int id), { StudyRoomPage.dropLayer(id); });
// clang-format on

namespace platform::web {

namespace {

// The frame list's commands (canvas_renderer.cpp): their sizes, where their box and their
// alpha stand.
constexpr float kFill = 1, kText = 3;
constexpr std::size_t kTextSize = 10;

std::size_t sizeOf(float op) {
    return op == kFill ? 9 : (op == kText ? 10 : 11);
}

PixelRect boxOf(const std::vector<float>& list, std::size_t i) {
    std::size_t at = list[i] == kFill ? i + 1 : i + 2;
    return {list[at], list[at + 1], list[at + 2], list[at + 3]};
}

bool meets(const PixelRect& a, const PixelRect& b) {
    return a.x < b.x + b.w && a.x + a.w > b.x && a.y < b.y + b.h && a.y + a.h > b.y;
}

// Where a loop's position lands on the virtual screen.
core::Vec2 onScreen(const core::Object& o, core::Vec2 p) {
    return o.space == core::Space::World ? core::worldToVirtual({p.x, p.y, 0}) : p;
}

// The page's keys of a loop (an alpha, or a move in whole canvas pixels from where the
// commands stand now, per step) and the content with what the loop changes taken out; false
// when the commands are more than the loop moves.
bool keysOf(const LoopLayers::Candidate& c, std::vector<float>& content, const PixelRect& view,
            std::vector<float>& keys) {
    const core::LoopTrack& t = c.track;
    keys.clear();
    if (content.empty() || t.values.empty()) return false;
    if (t.kind == core::LoopTrack::Kind::LabelAlpha) {
        // The label alone, at the alpha the loop shows now; the layer carries the alpha.
        if (content.size() != kTextSize || content[0] != kText ||
            content[kTextSize - 1] != t.values[0].x)
            return false;
        content[kTextSize - 1] = 1;
        for (const core::Vec2& v : t.values)
            keys.push_back(v.x);
        return true;
    }
    if (!c.sameSpace) return false;
    // Where the canvas would put the target's corner at each step, on whole pixels as it does.
    // (The same sums as Object::screenRect, so that a place gives the same pixel whenever.)
    const core::Vec2 size{t.target->screenRect().w, t.target->screenRect().h};
    auto corner = [&](core::Vec2 v) {
        core::Vec2 at = onScreen(*t.target, v);
        PixelRect p = toPixels(view, {at.x - size.x * 0.5f, at.y - size.y * 0.5f, size.x, size.y});
        return core::Vec2{std::round(p.x), std::round(p.y)};
    };
    const core::Vec2 first = corner(t.values[0]);
    for (const core::Vec2& v : t.values) {
        core::Vec2 at = corner(v);
        keys.push_back(at.x - first.x);
        keys.push_back(at.y - first.y);
    }
    return true;
}

// Whether anything drawn after the loop's commands comes where the loop takes them.
bool coveredLater(const std::vector<float>& list, const LoopLayers::Candidate& c,
                  const std::vector<float>& content, const std::vector<float>& keys) {
    float x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    for (std::size_t i = 0; i < content.size(); i += sizeOf(content[i])) {
        PixelRect b = boxOf(content, i);
        x0 = std::min(x0, b.x);
        y0 = std::min(y0, b.y);
        x1 = std::max(x1, b.x + b.w);
        y1 = std::max(y1, b.y + b.h);
    }
    if (c.track.kind == core::LoopTrack::Kind::Position) {
        float dx0 = 0, dy0 = 0, dx1 = 0, dy1 = 0;
        for (std::size_t k = 0; k + 1 < keys.size(); k += 2) {
            dx0 = std::min(dx0, keys[k]);
            dx1 = std::max(dx1, keys[k]);
            dy0 = std::min(dy0, keys[k + 1]);
            dy1 = std::max(dy1, keys[k + 1]);
        }
        x0 += dx0;
        x1 += dx1;
        y0 += dy0;
        y1 += dy1;
    }
    const PixelRect extent{x0, y0, x1 - x0, y1 - y0};
    for (std::size_t i = c.end; i < list.size(); i += sizeOf(list[i]))
        if (meets(boxOf(list, i), extent)) return true;
    return false;
}

}  // namespace

LoopLayers::~LoopLayers() {
    clear();
}

void LoopLayers::clear() {
    for (const Layer& l : layers_)
        page_drop_layer(l.id);
    layers_.clear();
}

bool LoopLayers::stillValid(const Layer& l, const std::vector<float>& content,
                            const std::vector<float>& keys, int kind, std::int64_t frame,
                            double shownAtMs, double stepMs) const {
    if (l.kind != kind || l.content.size() != content.size() || l.keys.size() != keys.size())
        return false;
    // The page's loop is where the game is: this frame's step falling due when the page's
    // clock says it does (not after a stall or a pause), the same looks from here on, and the
    // same picture, moved to where the loop has taken it.
    const std::size_t width = kind == 1 ? 1 : 2;
    const std::size_t period = keys.size() / width;
    const std::int64_t since = frame - l.frame;
    if (since < 0 ||
        std::fabs(shownAtMs - (l.atMs + static_cast<double>(since) * stepMs)) > stepMs * 0.5)
        return false;
    const std::size_t phase = static_cast<std::size_t>(since % static_cast<std::int64_t>(period));
    const float dx = width == 2 ? l.keys[phase * 2] : 0,
                dy = width == 2 ? l.keys[phase * 2 + 1] : 0;
    for (std::size_t j = 0; j < period; ++j) {
        const std::size_t at = ((phase + j) % period) * width;
        if (width == 1 && keys[j] != l.keys[at]) return false;
        if (width == 2 &&
            (keys[j * 2] != l.keys[at] - dx || keys[j * 2 + 1] != l.keys[at + 1] - dy))
            return false;
    }
    for (std::size_t i = 0; i < content.size(); i += sizeOf(content[i])) {
        if (content[i] != l.content[i]) return false;
        const std::size_t x = content[i] == kFill ? i + 1 : i + 2, end = i + sizeOf(content[i]);
        for (std::size_t k = i + 1; k < end; ++k) {
            const float shift = k == x ? dx : (k == x + 1 ? dy : 0);
            if (content[k] != l.content[k] + shift) return false;
        }
    }
    return true;
}

bool LoopLayers::take(std::vector<Candidate>& candidates, std::vector<float>& list,
                      const PixelRect& view, std::int64_t frame, double shownAtMs, double stepMs) {
    bool all = true;
    for (Layer& l : layers_)
        l.seen = false;
    std::vector<std::pair<std::size_t, std::size_t>> cut;
    std::vector<float> content, keys;
    // The viewport on whole pixels, as the frame list's header has it: the layers' clip.
    const float vx = std::round(view.x), vy = std::round(view.y);
    const float box[4] = {vx, vy, std::round(view.x + view.w) - vx,
                          std::round(view.y + view.h) - vy};
    for (const Candidate& c : candidates) {
        if (c.begin == c.end) continue;  // it draws nothing now: nothing to play
        // A loop within another's commands (a blinking label on a bobbing panel) stays with
        // them: one layer each, never two holding the same commands.
        const bool inAnother = std::any_of(cut.begin(), cut.end(), [&](const auto& r) {
            return c.begin < r.second && r.first < c.end;
        });
        if (inAnother) {
            all = false;
            continue;
        }
        content.assign(list.begin() + static_cast<std::ptrdiff_t>(c.begin),
                       list.begin() + static_cast<std::ptrdiff_t>(c.end));
        if (!keysOf(c, content, view, keys) || coveredLater(list, c, content, keys)) {
            all = false;
            continue;
        }
        const int kind = c.track.kind == core::LoopTrack::Kind::LabelAlpha ? 1 : 2;
        auto it = std::find_if(layers_.begin(), layers_.end(), [&](const Layer& l) {
            return l.target == c.track.target && !l.seen;
        });
        if (it != layers_.end() && stillValid(*it, content, keys, kind, frame, shownAtMs, stepMs)) {
            it->seen = true;
            cut.emplace_back(c.begin, c.end);
            continue;
        }
        const int id = it != layers_.end() ? it->id : nextId_++;
        if (!page_layer(id, content.data(), static_cast<int>(content.size()), kind, keys.data(),
                        static_cast<int>(keys.size()), shownAtMs, stepMs, box)) {
            // Its pictures are not decoded yet: on the canvas until they are.
            if (it != layers_.end()) {
                page_drop_layer(it->id);
                layers_.erase(it);
            }
            all = false;
            continue;
        }
        if (it == layers_.end()) it = layers_.insert(layers_.end(), Layer{});
        *it = Layer{c.track.target, id, kind, content, keys, frame, shownAtMs, true};
        cut.emplace_back(c.begin, c.end);
    }
    for (auto it = layers_.begin(); it != layers_.end();) {
        if (it->seen) {
            ++it;
            continue;
        }
        page_drop_layer(it->id);
        it = layers_.erase(it);
    }
    std::sort(cut.begin(), cut.end());
    for (auto r = cut.rbegin(); r != cut.rend(); ++r)
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(r->first),
                   list.begin() + static_cast<std::ptrdiff_t>(r->second));
    return all;
}

}  // namespace platform::web
