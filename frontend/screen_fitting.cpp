#include "frontend/screen_fitting.h"

#include "core/engine.h"
#include "core/registry.h"

namespace frontend {

float screenAspect(int width, int height) {
    return static_cast<float>(width) / static_cast<float>(height);
}

core::Rect fitViewport(float aspect, core::Rect current) {
    core::Rect r = current;
    float scale = aspect / kLayoutAspect;
    if (scale < 1.0f) {
        r.h = scale;
        r.y = (1.0f - scale) * 0.5f;
    } else {
        r.w = 1.0f / scale;
        r.x = (1.0f - 1.0f / scale) * 0.5f;
    }
    return r;
}

namespace {

// Every fit starts from the viewport the scene gave the camera, not from the last fit: a
// window dragged from wide to narrow would otherwise keep the old side bars and end up neither
// centred nor 16:9.
void fitCamera(core::Component& c, core::Rect& authored, bool& haveAuthored) {
    core::Camera* cam = c.object().camera();
    if (!cam) return;
    if (!haveAuthored) {
        authored = cam->viewport;
        haveAuthored = true;
    }
    const core::Display& d = c.engine().display();
    if (d.width() <= 0 || d.height() <= 0) return;
    cam->viewport = fitViewport(screenAspect(d.width(), d.height()), authored);
}

}  // namespace

void ScreenController::start() {
    core::Display& d = engine().display();
    if (d.height() <= 0) return;
    float aspect = screenAspect(d.width(), d.height());
    if (static_cast<double>(aspect) <= 1.7) {
        d.requestResolution(1920, 1080, true);
        return;
    }
    fit();
}

// Only the first frame may ask for a resolution. On a desktop the player resizes the window
// freely, and answering every narrow shape with a switch to full screen would take the window
// away from them; a resize is fitted with bars instead.
void ScreenController::onScreenResized() {
    fit();
}

void ScreenController::fit() {
    fitCamera(*this, authored_, haveAuthored_);
}

void ScreenController::describe(core::Registry& registry) {
    registry.add<ScreenController>("ScreenController");
}

void CameraResolution::awake() {
    fit();
}

void CameraResolution::onScreenResized() {
    fit();
}

void CameraResolution::fit() {
    fitCamera(*this, authored_, haveAuthored_);
}

void CameraResolution::describe(core::Registry& registry) {
    registry.add<CameraResolution>("CameraResolution");
}

void Screenshot::update() {
    if (!engine().keyDown(core::Key::S)) return;
    engine().display().screenshot("fsd.png", SuperSize);
    engine().log().line("fsd.png");
}

void Screenshot::describe(core::Registry& registry) {
    registry.add<Screenshot>("Screenshot").field("SuperSize", &Screenshot::SuperSize);
}

}  // namespace frontend
