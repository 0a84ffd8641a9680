#pragma once

#include "core/fixed_step.h"

namespace core {

class Engine;

// One presented frame of a front end: the real time since the previous one goes into the
// accumulator and the game runs the whole 1/60 s steps that are due (none, one or a few), so a
// day plays the same on a 30 Hz, a 60 Hz and a 144 Hz display. Returns the steps run.
int stepPresentedFrame(FixedStep& clock, Engine& engine, double realSeconds);

}  // namespace core
