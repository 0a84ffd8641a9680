#pragma once

#include <cmath>
#include <optional>

#include "core/math.h"

namespace platform {

// A rectangle in real pixels of a drawing target, origin top left.
struct PixelRect {
    float x = 0, y = 0, w = 0, h = 0;
};

// A camera viewport (fractions, origin bottom left) on a target of the given pixel size.
inline PixelRect viewportPixels(core::Rect viewport, int targetW, int targetH) {
    float w = static_cast<float>(targetW), h = static_cast<float>(targetH);
    return {viewport.x * w, (1.0f - viewport.y - viewport.h) * h, viewport.w * w, viewport.h * h};
}

// The centred 16:9 band of a target, for a scene without a camera.
inline PixelRect letterbox(int targetW, int targetH) {
    float w = static_cast<float>(targetW), h = static_cast<float>(targetH);
    float fit = std::fmin(w / core::kVirtualWidth, h / core::kVirtualHeight);
    float bw = core::kVirtualWidth * fit, bh = core::kVirtualHeight * fit;
    return {(w - bw) * 0.5f, (h - bh) * 0.5f, bw, bh};
}

// Virtual pixels to pixels of the viewport.
inline PixelRect toPixels(const PixelRect& view, const core::Rect& r) {
    float sx = view.w / core::kVirtualWidth, sy = view.h / core::kVirtualHeight;
    return {view.x + r.x * sx, view.y + r.y * sy, r.w * sx, r.h * sy};
}

// A point of the target back to the virtual screen; nothing in the black bars.
inline std::optional<core::Vec2> toVirtual(const PixelRect& view, float px, float py) {
    if (view.w <= 0 || view.h <= 0) return std::nullopt;
    if (px < view.x || py < view.y || px >= view.x + view.w || py >= view.y + view.h)
        return std::nullopt;
    return core::Vec2{(px - view.x) / view.w * core::kVirtualWidth,
                      (py - view.y) / view.h * core::kVirtualHeight};
}

// The pixel size a picture of this rectangle is rasterised at.
inline int rasterSize(float extent) {
    long n = std::lround(extent);
    return n < 1 ? 1 : static_cast<int>(n);
}

}  // namespace platform
