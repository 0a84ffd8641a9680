#include "frontend/label_animations.h"

#include <optional>

#include "core/engine.h"
#include "core/registry.h"
#include "frontend/language_rule.h"

namespace frontend {

namespace {

// The longest loop the animations list: a few seconds of steps.
constexpr int kLongestLoop = 600;

// One step of the blink from its clock: the alpha it shows, and its clock for the next step.
float blinkStep(float& time, float dt) {
    float t = time;
    float alpha = t < 1 ? 1 - 0.5f * t : 0.5f * t;
    if (t > 2) t = 0;
    time = t + dt;
    return alpha;
}

// What a label shows of an alpha: the colour is clamped where it is drawn.
float shownAlpha(float a) {
    return a < 0 ? 0 : (a > 1 ? 1 : a);
}

}  // namespace

void BlinkAnim::update() {
    float alpha = blinkStep(time, engine().deltaTime());
    if (core::TextLabel* label = obj.get()) label->setColor({1, 1, 1, alpha});
}

bool BlinkAnim::loop(core::LoopTrack& track) const {
    const core::TextLabel* label = obj.get();
    const float dt = engine().deltaTime();
    if (!label || dt <= 0) return false;
    track.kind = core::LoopTrack::Kind::LabelAlpha;
    track.target = obj.object();
    return core::traceLoop(
        time, {shownAlpha(label->color.a), 0},
        [dt](float& t, core::Vec2& look) {
            look = {shownAlpha(blinkStep(t, dt)), 0};
        },
        kLongestLoop, track.values);
}

void BlinkAnim::describe(core::Registry& registry) {
    registry.add<BlinkAnim>("BlinkAnim")
        .field("time", &BlinkAnim::time)
        .field("obj", &BlinkAnim::obj)
        .property<double>("alpha", [](const BlinkAnim& b) {
            return b.obj ? static_cast<double>(b.obj->color.a) : -1.0;
        });
}

float bobY(float restY, float t) {
    return t < 1 ? restY + 10 * t : restY + 20 - 10 * t;
}

namespace {

// One frame of the bob: the object's height this frame, or nothing when the cycle is over and
// the object stays put.
std::optional<float> bobStep(float& time, float restY, float dt) {
    float t = time;
    std::optional<float> y;
    if (t < 2)
        y = bobY(restY, t);
    else
        t = 0;
    time = t + dt;
    return y;
}

void bob(core::Object* o, float& time, float x, float restY, float dt) {
    std::optional<float> y = bobStep(time, restY, dt);
    if (o && y) o->setAbsolutePosition({x, *y, 0});
}

// The bob's loop: the object's place now and after each step to come.
bool bobLoop(const core::Object* o, float time, float x, float restY, float dt,
             core::LoopTrack& track) {
    if (!o || dt <= 0) return false;
    track.kind = core::LoopTrack::Kind::Position;
    track.target = o;
    core::Vec3 at = o->absolutePosition();
    return core::traceLoop(
        time, {at.x, at.y},
        [x, restY, dt](float& t, core::Vec2& look) {
            if (std::optional<float> y = bobStep(t, restY, dt)) look = {x, *y};
        },
        kLongestLoop, track.values);
}

double yOf(const core::ObjectRef& o) {
    return o ? static_cast<double>(o->absolutePosition().y) : 0.0;
}

}  // namespace

void SpringAnim::start() {
    core::Object* logo = obj.get();
    if (!logo) return;
    pos = logo->absolutePosition();
    localLanguage = engine().systemLanguage();
    const char* hide = isKoreanDevice(localLanguage) ? "title_eng" : "title_kor";
    if (core::Object* other = logo->child(hide)) other->setActive(false);
}

// Centred on the virtual screen, whose width is even, so halving it is exact.
constexpr float kCentreX = static_cast<float>(static_cast<int>(core::kVirtualWidth) / 2);

void SpringAnim::update() {
    bob(obj.get(), time, kCentreX, pos.y, engine().deltaTime());
}

bool SpringAnim::loop(core::LoopTrack& track) const {
    return bobLoop(obj.get(), time, kCentreX, pos.y, engine().deltaTime(), track);
}

void SpringAnim::describe(core::Registry& registry) {
    registry.add<SpringAnim>("SpringAnim")
        .field("time", &SpringAnim::time)
        .field("obj", &SpringAnim::obj)
        .state("localLanguage", &SpringAnim::localLanguage)
        .property<double>("y", [](const SpringAnim& s) { return yOf(s.obj); })
        .property<double>("restY", [](const SpringAnim& s) { return s.pos.y; })
        .method("resetAnim", &SpringAnim::resetAnim);
}

namespace {

// The note's own texts; the language buttons write a longer English lock note of their own.
constexpr LocalText kHigh{"5 스테이지\n클리어 시 해금!", "UNLOCK 5 STAGE"};
constexpr LocalText kLow{"무한모드 + 랭킹", "Infinite Mode\nRanking"};
constexpr LocalText kST{"\n무한모드", "\nINFINITE"};

}  // namespace

void infinityTB::start() {
    auto l = byStored(engine().prefs());
    fill(high.get(), l, kHigh);
    fill(low.get(), l, kLow);
    fill(ST.get(), l, kST);
    if (obj) pos = obj->absolutePosition();
}

void infinityTB::update() {
    bob(obj.get(), time, pos.x, pos.y, engine().deltaTime());
}

bool infinityTB::loop(core::LoopTrack& track) const {
    return bobLoop(obj.get(), time, pos.x, pos.y, engine().deltaTime(), track);
}

void infinityTB::describe(core::Registry& registry) {
    registry.add<infinityTB>("infinityTB")
        .field("time", &infinityTB::time)
        .field("obj", &infinityTB::obj)
        .field("high", &infinityTB::high)
        .field("low", &infinityTB::low)
        .field("ST", &infinityTB::ST)
        .property<double>("y", [](const infinityTB& s) { return yOf(s.obj); })
        .property<double>("restY", [](const infinityTB& s) { return s.pos.y; })
        .method("resetAnim", &infinityTB::resetAnim);
}

}  // namespace frontend
