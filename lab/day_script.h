#pragma once

#include <string>

#include "lab/day.h"

namespace lab {

// A day's presses as a driver script that plays the same day again, frame for frame, and checks
// that it ends as it did: run it with `studyroom --headless --seed SEED --stage STAGE --script`
// (the first line says so). Needs the day played with its inputs kept.
std::string dayScript(const DayResult& r);

}  // namespace lab
