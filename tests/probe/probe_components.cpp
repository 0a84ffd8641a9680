/*
 * Gives the probe scene components that react to clicks, touches, keys, time and random draws, and
 * registers them by name for the script driver. A click on a KindButton runs on into the Counter
 * it refers to, which updates its label, the log, the preferences and the sound. Several
 * components also write to the session's one ProbeShared, so their effects can be read class-wide
 * as well as on the single component. Names in registerProbe must agree with those that scenes and
 * scripts use.
 */
#include "tests/probe/probe_components.h"

#include <functional>

#include "core/engine.h"
#include "core/prefs.h"
#include "core/registry.h"
#include "state/session_state.h"

namespace probe {

void Counter::start() {
    count = engine().prefs().getInt("Probe.start", 0);
    if (label) label->setText("count " + std::to_string(count));
}

// The shared total takes only the step, not the starting count: from a start of 5 with step 2, one
// press gives count 7 and adds 2 to total.
void Counter::press() {
    count += step;
    engine().state<ProbeShared>().total += step;
    if (label) label->setText("count " + std::to_string(count));
    engine().log().line("PRESSED " + std::to_string(count));
    engine().prefs().setInt("Probe.count", count);
    if (audio) audio->playOneShot(sound);
}

// The click and its kind are recorded first, so they count even when no counter is connected.
void KindButton::OnBtnClick() {
    ++clicks;
    engine().state<ProbeShared>().lastKind = kind;
    if (auto* c = counter.get()) c->press();
}

void Touchy::onTouch() {
    ++touches;
    ++engine().state<ProbeShared>().touched;
    // Odd touches show altFace and even ones face, so the first touch changes to altFace.
    if (picture) picture->sprite = touches % 2 ? altFace.name : face.name;
}

void Blinker::start() {
    blink();
}

// Four toggles are an even number, so a target nobody else switches ends as it began. At the
// default interval of 0.5 the routine takes about two seconds. The target is looked up again after
// each wait, and blinks grows even without one.
core::Routine Blinker::blink() {
    phase = Phase::Waiting;
    for (int i = 0; i < 4; ++i) {
        co_await wait(interval);
        if (auto* t = target.get()) t->setActive(!t->activeSelf());
        ++engine().state<ProbeShared>().blinks;
    }
    phase = Phase::Done;
}

void Blinker::update() {
    auto* t = target.get();
    // This follows shown() rather than the activeSelf() that blink() toggles; no target reads as
    // unlit.
    if (face) face->setBool("lit", t && t->shown());
}

void Filler::update() {
    level += rate * engine().deltaTime();
    if (gauge) gauge->setValue(level);
}

void Device::awake() {
    engine().state<ProbeShared>().language = engine().systemLanguage();
}

void Device::update() {
    if (engine().keyDown(core::Key::S)) {
        ++engine().state<ProbeShared>().keyPresses;
        engine().log().line("KEY S");
    }
}

void Dice::update() {
    roll = engine().random().range(0, 1000);
    // The sum depends on every draw so far, so one differing draw still shows in later frames.
    engine().state<ProbeShared>().sum += roll;
}

void registerProbe(core::Registry& r) {
    // Enums first: fields find their value names when they are registered.
    r.addEnum<ProbeKind>("ProbeKind", {{"Answer", 0}, {"Skip", 1}, {"Retry", 2}});
    r.addEnum<Phase>("Phase", {{"Idle", 0}, {"Waiting", 1}, {"Done", 2}});

    // Each optional() applies to the field just before it, here audio and then sound; press()
    // plays nothing without audio.
    r.add<Counter>("Counter")
        .field("label", &Counter::label)
        .field("audio", &Counter::audio)
        .optional()
        .field("sound", &Counter::sound)
        .optional()
        .field("step", &Counter::step)
        .state("count", &Counter::count)
        .property<int>("doubled", [](const Counter& c) { return c.count * 2; })
        .method("press", &Counter::press)
        .classField("total", &ProbeShared::total)
        .classField("scale", &ProbeShared::scale)
        .classField("ready", &ProbeShared::ready)
        .classField("tag", &ProbeShared::tag);
    r.add<KindButton>("KindButton")
        .field("kind", &KindButton::kind)
        .field("counter", &KindButton::counter)
        .state("clicks", &KindButton::clicks)
        .method("OnBtnClick", &KindButton::OnBtnClick)
        .classField("lastKind", &ProbeShared::lastKind);
    r.add<Touchy>("Touchy")
        .field("picture", &Touchy::picture)
        .field("face", &Touchy::face)
        .field("altFace", &Touchy::altFace)
        .state("touches", &Touchy::touches)
        .classField("touched", &ProbeShared::touched);
    r.add<Blinker>("Blinker")
        .field("target", &Blinker::target)
        .field("face", &Blinker::face)
        .field("interval", &Blinker::interval)
        .field("kind", &Blinker::kind)
        .state("phase", &Blinker::phase)
        .classField("blinks", &ProbeShared::blinks);
    r.add<Filler>("Filler")
        .field("gauge", &Filler::gauge)
        .field("rate", &Filler::rate)
        .state("level", &Filler::level)
        .property<bool>(
            "full", [](const Filler& f) { return f.gauge && f.gauge->value() >= f.gauge->max; });
    r.add<Device>("Device")
        .classField("keyPresses", &ProbeShared::keyPresses)
        .classField("language", &ProbeShared::language);
    r.add<Dice>("Dice").state("roll", &Dice::roll).classField("sum", &ProbeShared::sum);
    r.add<Viewer>("Viewer")
        .field("camera", &Viewer::camera)
        .field("scroll", &Viewer::scroll)
        .field("items", &Viewer::items)
        .field("marks", &Viewer::marks)
        .field("kinds", &Viewer::kinds)
        .field("music", &Viewer::music);
    // The registered name is Stage, not the class name, and the class field belongs to the game's
    // SessionState instead of ProbeShared.
    r.add<StageSettings>("Stage")
        .state("rounds", &StageSettings::rounds)
        .classField("stageDifficulty", &state::SessionState::stageDifficulty);
}

}  // namespace probe
