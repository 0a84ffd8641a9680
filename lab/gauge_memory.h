#pragma once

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

}  // namespace lab
