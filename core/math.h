#pragma once

namespace core {

struct Vec2 {
    float x = 0, y = 0;
};

struct Vec3 {
    float x = 0, y = 0, z = 0;
    friend bool operator==(const Vec3&, const Vec3&) = default;
};

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    friend bool operator==(const Color&, const Color&) = default;
};

// x, y, width, height; used both for camera viewports (fractions, origin bottom left) and for
// screen rectangles in virtual pixels (origin top left).
struct Rect {
    float x = 0, y = 0, w = 0, h = 0;
    bool contains(float px, float py) const {
        return px >= x && px <= x + w && py >= y && py <= y + h;
    }
    friend bool operator==(const Rect&, const Rect&) = default;
};

// The virtual screen every layout is written for, and the world camera over it.
inline constexpr float kVirtualWidth = 1920.0f;
inline constexpr float kVirtualHeight = 1080.0f;
inline constexpr float kPixelsPerUnit = 108.0f;

inline Vec2 worldToVirtual(Vec3 w) {
    return {kVirtualWidth * 0.5f + w.x * kPixelsPerUnit,
            kVirtualHeight * 0.5f - w.y * kPixelsPerUnit};
}

}  // namespace core
