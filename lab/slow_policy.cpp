#include "lab/slow_policy.h"

namespace lab {

namespace {
constexpr float kReactionMin = 0.25f, kReactionMax = 0.6f;
// Taps on one thing this close together are one run, begun with one reaction.
constexpr double kRunGap = 0.3;

bool same(const Press& a, const Press& b) {
    return a.any == b.any && (!a.any || a.control == b.control);
}
}  // namespace

Press SlowPolicy::decide(const Sight& s) {
    const Press want = mind_.decide(s);
    if (!want.any) {
        planned_ = {};
        return {};
    }
    if (same(want, lastDone_) && s.now - lastDoneAt_ <= kRunGap) {
        lastDoneAt_ = s.now;
        return want;
    }
    if (!same(want, planned_)) {
        planned_ = want;
        due_ = s.now + random_.range(kReactionMin, kReactionMax);
    }
    if (s.now < due_) return {};
    planned_ = {};
    lastDone_ = want;
    lastDoneAt_ = s.now;
    return want;
}

}  // namespace lab
