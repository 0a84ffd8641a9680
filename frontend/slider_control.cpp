#include "frontend/slider_control.h"

#include <cmath>

#include "core/engine.h"
#include "core/registry.h"

namespace frontend {

void SliderControl::onTouch() {
    core::Slider* s = slider.get();
    if (!s) return;
    core::Rect r = slider.object()->screenRect();
    if (r.w <= 0) return;
    float t = (engine().lastPointer().x - r.x) / r.w;
    setValue(s->min + (s->max - s->min) * t);
}

void SliderControl::stepDown() {
    if (core::Slider* s = slider.get()) setValue(s->value() - step);
}

void SliderControl::stepUp() {
    if (core::Slider* s = slider.get()) setValue(s->value() + step);
}

void SliderControl::setValue(float v) {
    core::Slider* s = slider.get();
    // Steps land on whole tenths, so ten presses from full reach silence exactly.
    if (step > 0) v = std::round(v / step) * step;
    s->setValue(v);
}

void SliderControl::update() {
    core::Object* k = knob.get();
    core::Slider* s = slider.get();
    if (!k || !s) return;
    core::Vec3 p = k->position;
    p.x = (s->fraction() - 0.5f) * slider.object()->size.x;
    k->position = p;
}

void SliderControl::describe(core::Registry& registry) {
    registry.add<SliderControl>("SliderControl")
        .field("slider", &SliderControl::slider)
        .field("step", &SliderControl::step)
        .field("knob", &SliderControl::knob)
        .optional()
        .method("stepDown", &SliderControl::stepDown)
        .method("stepUp", &SliderControl::stepUp);
}

}  // namespace frontend
