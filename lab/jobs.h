#pragma once

#include <vector>

#include "lab/day.h"
#include "lab/simulate_options.h"

namespace lab {

// Every day of a run, stage-major, then player, then seed: the order of days.csv.
std::vector<DayPlan> allDays(const SimulateOptions& o);

// Where a day's driver script is saved under a run's folder (one folder per data set).
std::string scriptPath(const std::string& folder, const DayPlan& d);
// Where a day saved as a replay goes: FOLDER/replays/stageN-POLICY-SEED.rep.
std::string replayPath(const std::string& folder, const DayPlan& d);

}  // namespace lab
