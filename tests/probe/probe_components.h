#pragma once

#include <string>
#include <vector>

#include "core/audio.h"
#include "core/component.h"
#include "core/object.h"
#include "core/ref.h"
#include "core/routine.h"
#include "core/value.h"

namespace core {
class Registry;
}

// Small components that give the script driver something of every kind to reach: the probe
// scene (tests/data/scenes/Probe.json) wires them up.
namespace probe {

enum class ProbeKind { Answer = 0, Skip = 1, Retry = 2 };
enum class Phase { Idle = 0, Waiting = 1, Done = 2 };

// The probe's class-wide values, one of each per session.
struct ProbeShared {
    int total = 0;
    float scale = 0.5f;
    bool ready = false;
    std::string tag = "probe";
    ProbeKind lastKind = ProbeKind::Skip;
    int touched = 0;
    int blinks = 0;
    int keyPresses = 0;
    std::string language;
    long long sum = 0;
};

// A score label: press() adds step, shows it, logs it and stores it.
class Counter : public core::Component {
  public:
    void start() override;
    void press();

    core::PartRef<core::TextLabel> label;
    core::PartRef<core::AudioSource> audio;
    core::Clip sound;
    int step = 1;

    int count = 0;
};

// A button of a kind; its click presses the counter it names.
class KindButton : public core::Component {
  public:
    void OnBtnClick();

    ProbeKind kind = ProbeKind::Answer;
    core::Ref<Counter> counter;

    int clicks = 0;
};

// A touchable picture that swaps its sprite on every touch.
class Touchy : public core::Component {
  public:
    void onTouch() override;

    core::PartRef<core::Image> picture;
    core::SpriteName face, altFace;

    int touches = 0;
};

// Shows and hides its target on a timed routine, four times, then rests; the animator shows
// whether the target is lit.
class Blinker : public core::Component {
  public:
    void start() override;
    void update() override;

    core::ObjectRef target;
    core::PartRef<core::Animator> face;
    float interval = 0.5f;
    ProbeKind kind = ProbeKind::Answer;  // a kind on an object that is no button

    Phase phase = Phase::Idle;

  private:
    core::Routine blink();
};

// Fills a gauge at a rate per second.
class Filler : public core::Component {
  public:
    void update() override;

    core::PartRef<core::Slider> gauge;
    float rate = 1;

    float level = 0;
};

// Device input: key presses and the system language.
class Device : public core::Component {
  public:
    void awake() override;
    void update() override;
};

// A draw of the random source every frame.
class Dice : public core::Component {
  public:
    void update() override;

    int roll = -1;
};

// Holds references of the remaining kinds: camera, scroll view, lists.
class Viewer : public core::Component {
  public:
    core::PartRef<core::Camera> camera;
    core::PartRef<core::ScrollView> scroll;
    std::vector<core::ObjectRef> items;
    std::vector<int> marks;
    std::vector<ProbeKind> kinds;
    core::Clip music;
};

// The stage number the --stage flag writes. The probe scene carries none, so its per-component
// field is never there to read.
class StageSettings : public core::Component {
  public:
    int rounds = 0;
};

void registerProbe(core::Registry& registry);

}  // namespace probe
