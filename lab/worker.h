#pragma once

#include "lab/simulate_options.h"

namespace lab {

// A worker process: plays its share of the run's days, one after another, and writes one line
// per day to standard output: the day's index in the run, a tab, its days.csv row (or "error",
// a tab and why). Each day is played in a child process of its own, forked from the worker
// before any game state exists, so no value the game keeps for the life of a process leaks
// from one day into the next: every day starts as a fresh `studyroom --headless` would.
int runWorker(const SimulateOptions& o);

}  // namespace lab
