#pragma once

#include "core/engine.h"
#include "core/fixed_step.h"

namespace core {

// One presented frame of a front end: the real time since the previous one goes into the
// accumulator and the game runs the whole 1/60 s steps that are due (none, one or a few), so a
// day plays the same on a 30 Hz, a 60 Hz and a 144 Hz display. Returns the steps run.
// Inline so that the window module, which takes the engine from the program, needs no symbol of
// core/ that the program itself never calls.
inline int stepPresentedFrame(FixedStep& clock, Engine& engine, double realSeconds) {
    int due = clock.advance(realSeconds);
    for (int i = 0; i < due; ++i)
        engine.step(clock.step());
    return due;
}

}  // namespace core
