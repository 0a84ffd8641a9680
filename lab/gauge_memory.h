#pragma once

#include <optional>

#include "lab/sight.h"

namespace lab {

// The anger and laughing bars are up only during their own activity. A player remembers where
// each stood when it went down and reckons it drains meanwhile, about as fast as a player
// learns to expect from watching it come back lower.
class GaugeMemory {
  public:
    void see(const Sight& s) {
        const double dt = started_ ? s.now - last_ : 0.0;
        started_ = true;
        last_ = s.now;
        anger_ = s.sees(Sign::AngerGauge) ? s.anger : drained(anger_, dt);
        laugh_ = s.sees(Sign::LaughGauge) ? s.laugh : drained(laugh_, dt);
    }
    float anger() const { return anger_; }
    float laugh() const { return laugh_; }

    // The game to play by the remembered bars: stay on the one being played while its bar is
    // under `leave`, else go back to one whose bar has drained under `backTo`; none when both are
    // too high.
    std::optional<Control> game(const Sight& s, float leave, float backTo) const;

  private:
    static constexpr double kDrainPerSecond = 0.3;
    static float drained(float v, double dt) {
        const double left = v - kDrainPerSecond * dt;
        return left > 0 ? static_cast<float>(left) : 0.0f;
    }
    bool started_ = false;
    double last_ = 0;
    float anger_ = 0, laugh_ = 0;
};

// The activity the boy is drawn doing, as the control that starts it.
inline bool looksLike(Look look, Control c) {
    switch (c) {
        case Control::Study:
            return look == Look::Studying;
        case Control::Computer:
            return look == Look::Computer || look == Look::AngryComputer;
        case Control::Phone:
            return look == Look::Phone;
        case Control::Draw:
            return look == Look::Drawing;
        case Control::Sleep:
            return look == Look::Sleeping;
        default:
            return false;
    }
}

inline std::optional<Control> GaugeMemory::game(const Sight& s, float leave, float backTo) const {
    const bool phoneFree = s.canPress(Control::Phone);
    if (looksLike(s.look, Control::Computer) && anger_ < leave) return Control::Computer;
    if (looksLike(s.look, Control::Phone) && laugh_ < leave && phoneFree) return Control::Phone;
    if (anger_ < backTo) return Control::Computer;
    if (laugh_ < backTo && phoneFree) return Control::Phone;
    return std::nullopt;
}

}  // namespace lab
