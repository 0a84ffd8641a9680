#include "platform/common/looks.h"

#include "core/engine.h"
#include "core/object.h"

namespace platform {

namespace {

// The usual looks of a button that cannot be pressed now, and of one held down that has no
// pressed picture of its own.
constexpr core::Color kDisabledTint{0.78f, 0.78f, 0.78f, 0.5f};
constexpr core::Color kPressedTint{0.8f, 0.8f, 0.8f, 1.0f};

core::Color times(core::Color a, core::Color b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

}  // namespace

FrameView frameView(const core::Engine& engine, int targetW, int targetH) {
    const core::Camera* camera = nullptr;
    engine.visitShown([&](core::Object& o) {
        camera = o.camera();
        return camera == nullptr;
    });
    FrameView f;
    f.view =
        camera ? viewportPixels(camera->viewport, targetW, targetH) : letterbox(targetW, targetH);
    if (camera) f.clear = camera->clearColor;
    f.clear.a = 1;
    return f;
}

bool imageLook(const core::Object& o, double time, bool pressed, ImageLook& look) {
    const core::Image* image = o.image();
    look = ImageLook{};
    if (const core::Animator* a = o.animator()) {
        const std::string& current = a->currentSprite(time);
        if (!current.empty()) look.sprite = &current;
    }
    if (!look.sprite && image) look.sprite = &image->sprite;
    if (!look.sprite) return false;  // an animator with nothing to show

    look.color = image ? image->color : core::Color{};
    if (const core::Button* b = o.button()) {
        if (!b->interactable) {
            look.color = times(look.color, kDisabledTint);
        } else if (pressed) {
            if (!b->pressedSprite.empty())
                look.sprite = &b->pressedSprite;
            else
                look.color = times(look.color, kPressedTint);
        }
    }
    if (image && image->fillFromSlider) {
        // A gauge that is its own track carries the slider and draws the fill as a child.
        const core::Slider* slider = o.slider();
        if (!slider && o.parent()) slider = o.parent()->slider();
        if (slider) look.fill = slider->fraction();
    }
    return look.color.a > 0;
}

float alignedX(core::Align align, float boxX, float boxW, float textW) {
    if (align == core::Align::Left) return boxX;
    if (align == core::Align::Right) return boxX + boxW - textW;
    return boxX + (boxW - textW) * 0.5f;
}

}  // namespace platform
