#include "frontend/label_animations.h"

#include "core/engine.h"
#include "core/registry.h"
#include "frontend/language_rule.h"

namespace frontend {

void BlinkAnim::update() {
    float t = time;
    if (core::TextLabel* label = obj.get()) {
        if (t < 1)
            label->setColor({1, 1, 1, 1 - 0.5f * t});
        else
            label->setColor({1, 1, 1, 0.5f * t});
    }
    if (t > 2) t = 0;
    time = t + engine().deltaTime();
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

// One frame of the bob: false when the cycle is over and the object stays put this frame.
void bob(core::Object* o, float& time, float x, float restY, float dt) {
    float t = time;
    if (t < 2) {
        if (o) o->setAbsolutePosition({x, bobY(restY, t), 0});
    } else {
        t = 0;
    }
    time = t + dt;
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

void SpringAnim::update() {
    // Centred on the virtual screen, whose width is even, so halving it is exact.
    float cx = static_cast<float>(static_cast<int>(core::kVirtualWidth) / 2);
    bob(obj.get(), time, cx, pos.y, engine().deltaTime());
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
