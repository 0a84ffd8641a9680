#pragma once

#include <string>

#include "core/math.h"
#include "core/parts.h"
#include "platform/common/view_mapping.h"

namespace core {
class Engine;
class Object;
}  // namespace core

namespace platform {

// Where a frame's virtual screen lies on a target of the given pixel size, and the colour it is
// cleared to: the first shown camera's viewport, or the 16:9 letterbox (black) without one.
struct FrameView {
    PixelRect view;
    core::Color clear{0, 0, 0, 1};
};
FrameView frameView(const core::Engine& engine, int targetW, int targetH);

// What one object's picture looks like this frame, whatever draws it: which sprite (empty: a
// rectangle filled with the colour), the tint, and how much of it a gauge shows from the left.
struct ImageLook {
    const std::string* sprite = nullptr;
    core::Color color{};
    float fill = 1.0f;
};

// The look of an object with an image or an animator at a time of the engine clock; false when
// it shows no picture (no look selected, fully transparent). pressed: the pointer holds it down.
bool imageLook(const core::Object& o, double time, bool pressed, ImageLook& look);

// Where a text picture of width textW stands in its box from left to right.
float alignedX(core::Align align, float boxX, float boxW, float textW);

}  // namespace platform
