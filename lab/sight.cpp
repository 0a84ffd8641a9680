#include "lab/sight.h"

#include <stdexcept>

#include "core/engine.h"
#include "core/object.h"
#include "core/parts.h"

namespace lab {

namespace {

constexpr std::array<const char*, kControls> kControlPaths{{
    "Canvas/Buttons/Studying",
    "Canvas/Buttons/Computer",
    "Canvas/Buttons/Phone",
    "Canvas/Buttons/Drawing",
    "Canvas/Buttons/Sleeping",
    "Canvas/Buttons/Answer",
    "Canvas/MealPrompt/Yes",
    "Canvas/MealPrompt/No",
    "Room/World/Snack",
    "Room/World/Mosquito",
    "Room/FatherDance",
}};

constexpr core::AnimFlag kDoorOpen{"DoorOpen"};

// Sign::DoorOpen is read from the door's look, not from an object being shown.
constexpr std::array<const char*, kSigns> kSignPaths{{
    "Canvas/Notices/Knock",
    "Canvas/Notices/Click",
    nullptr,
    "Room/MomEvent",
    "Room/SisterEvent",
    "Room/DogEvent",
    "Room/FatherDance",
    "Canvas/MealPrompt",
    "Canvas/HUD/Gauges/Anger",
    "Canvas/HUD/Gauges/Laughing",
    "Canvas/GameOver",
    "Canvas/ClearPanel",
}};

// The boy's six drawings, each shown while its one flag is up, in the order of Look.
struct BoyLook {
    const char* path;
    core::AnimFlag flag;
};
constexpr std::array<BoyLook, 6> kBoy{{
    {"Room/Boy/Studying", core::AnimFlag{"Studying"}},
    {"Room/Boy/Computer", core::AnimFlag{"PlayingComputer"}},
    {"Room/Boy/AngryComputer", core::AnimFlag{"AngryComputer"}},
    {"Room/Boy/Phone", core::AnimFlag{"PlayingPhone"}},
    {"Room/Boy/Sleeping", core::AnimFlag{"Sleeping"}},
    {"Room/Boy/Drawing", core::AnimFlag{"Drawing"}},
}};

core::Object* need(core::Engine& e, const char* path) {
    core::Object* o = e.findPath(path);
    if (!o) throw std::runtime_error(std::string("the day's scene has no ") + path);
    return o;
}

float bar(const core::Object* o) {
    return o->shown() && o->slider() ? o->slider()->value() : 0.0f;
}

}  // namespace

bool Sight::visitOn() const {
    return sees(Sign::Knock) || sees(Sign::SuddenOpen) || sees(Sign::DoorOpen) ||
           sees(Sign::MomInRoom) || sees(Sign::SisterInRoom) || sees(Sign::DogInRoom) ||
           sees(Sign::FatherDancing);
}

const char* Screen::path(Control c) {
    return kControlPaths[static_cast<std::size_t>(c)];
}

Screen::Screen(core::Engine& engine) : engine_(engine) {
    for (std::size_t i = 0; i < kControls; ++i)
        controls_[i] = need(engine, kControlPaths[i]);
    for (std::size_t i = 0; i < kSigns; ++i)
        signs_[i] = kSignPaths[i] ? need(engine, kSignPaths[i]) : nullptr;
    door_ = need(engine, "Room/Door");
    stress_ = need(engine, "Canvas/HUD/Gauges/Stress");
    hunger_ = need(engine, "Canvas/HUD/Gauges/Hunger");
    anger_ = need(engine, "Canvas/HUD/Gauges/Anger");
    laugh_ = need(engine, "Canvas/HUD/Gauges/Laughing");
    clock_ = need(engine, "Canvas/HUD/ClockPanel/Time");
    for (std::size_t i = 0; i < kBoy.size(); ++i)
        boy_[i] = need(engine, kBoy[i].path);
}

void Screen::look(Sight& out) const {
    out.now = engine_.preciseTime();
    for (std::size_t i = 0; i < kControls; ++i) {
        const core::Object& o = *controls_[i];
        out.controls[i] = o.shown() && (o.button() || o.touch());
    }
    for (std::size_t i = 0; i < kSigns; ++i)
        out.signs[i] = signs_[i] && signs_[i]->shown();
    out.signs[static_cast<std::size_t>(Sign::DoorOpen)] =
        door_->shown() && door_->animator() && door_->animator()->getBool(kDoorOpen);
    out.stress = bar(stress_);
    out.hunger = bar(hunger_);
    out.anger = bar(anger_);
    out.laugh = bar(laugh_);
    // The angry drawing is laid over the computer one; the more specific look wins.
    out.look = Look::None;
    for (std::size_t i = 0; i < kBoy.size(); ++i) {
        const core::Object& o = *boy_[i];
        if (o.shown() && o.animator() && o.animator()->getBool(kBoy[i].flag)) {
            out.look = static_cast<Look>(i);
            if (out.look == Look::AngryComputer) break;
        }
    }
    const core::TextLabel* text = clock_->label();
    if (text && clock_->shown())
        out.clock = text->text;
    else
        out.clock.clear();
}

}  // namespace lab
