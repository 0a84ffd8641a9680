#include "state/tuning.h"

#include "core/saturating.h"

namespace state {

void mealRamp(Tuning& t) {
    if (t.familySpawnMax > 7) t.familySpawnMax -= 1;
}

void difficultyRamp(Tuning& t) {
    if (t.EventProb >= 3) t.EventProb -= 1;
    if (t.eventTime <= 5) t.eventTime += 1;
    t.pushingNum = core::saturatingAdd(t.pushingNum, 3);
    if (t.mosProb >= 3) t.mosProb -= 1;
    t.catchMos = core::saturatingAdd(t.catchMos, 2);
}

}  // namespace state
