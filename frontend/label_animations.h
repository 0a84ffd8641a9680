#pragma once

#include <string>

#include "core/component.h"
#include "core/loop_track.h"
#include "core/math.h"
#include "core/object.h"

namespace core {
class Registry;
}

namespace frontend {

// A slow blink of a text label: white, fading to half over one second and back over the next.
class BlinkAnim : public core::Component {
  public:
    void update() override;
    bool loop(core::LoopTrack& track) const override;
    static void describe(core::Registry& registry);

    float time = 0;
    core::PartRef<core::TextLabel> obj;
};

// Where a bobbing object stands `t` seconds into its two-second cycle, from its resting height:
// it sinks 10 units over the first second and rises back over the second. Screen y grows
// downwards here, so sinking adds to it.
float bobY(float restY, float t);

// The title logo: the Korean or the English picture by the device's language (the stored choice
// plays no part), bobbing at the centre of the screen.
class SpringAnim : public core::Component {
  public:
    void start() override;
    void update() override;
    bool loop(core::LoopTrack& track) const override;
    void resetAnim() { time = 0; }
    static void describe(core::Registry& registry);

    float time = 0;
    core::ObjectRef obj;  // with the children "title_kor" and "title_eng"
    core::Vec3 pos{};
    std::string localLanguage;
};

// The lock note of the infinite-mode button, bobbing like the logo, with the button's three
// labels in the stored language.
class infinityTB : public core::Component {
  public:
    void start() override;
    void update() override;
    bool loop(core::LoopTrack& track) const override;
    void resetAnim() { time = 0; }
    static void describe(core::Registry& registry);

    float time = 0;
    core::ObjectRef obj;
    core::PartRef<core::TextLabel> high, low, ST;
    core::Vec3 pos{};
};

}  // namespace frontend
