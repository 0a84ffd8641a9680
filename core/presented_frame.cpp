#include "core/presented_frame.h"

#include "core/engine.h"

namespace core {

int stepPresentedFrame(FixedStep& clock, Engine& engine, double realSeconds) {
    int due = clock.advance(realSeconds);
    for (int i = 0; i < due; ++i)
        engine.step(clock.step());
    return due;
}

}  // namespace core
