#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace lab {

// How `studyroom --simulate` was asked to run.
struct SimulateOptions {
    long days = 0;  // seeds per stage and player
    std::string out;
    std::vector<int> stages{1, 2, 3, 4, 5, 6, 7, 10};
    std::vector<std::string> policies;  // every kind when none is named
    int jobs = 0;                       // worker processes; 0: one per core
    std::uint64_t firstSeed = 1;
    std::string compareData;  // a second data folder, or a scene file, to compare against
    // Which days are saved as driver scripts: "" none, "all", "lost" or "clear".
    std::string scripts;
    // Which days are saved as replays, chosen the same way.
    std::string replays;
    double capSeconds = 1800;
    // A worker's share: worker `worker` of `workers` (set only in a worker process).
    int worker = -1, workers = 0;
    std::string gameData;  // as the parent found it
    std::string dataset;   // the worker's data folder
    int datasetIndex = 0;
};

struct ParsedSimulate {
    bool ok = false;
    SimulateOptions options;
    std::string error;
};

// The flags after `--simulate` (or `--simulate-worker`).
ParsedSimulate parseSimulate(const std::vector<std::string>& args);

// The flags a worker is started with, from which parseSimulate gives back the same run.
std::vector<std::string> workerArgs(const SimulateOptions& o, int worker, int workers,
                                    const std::string& dataset, int datasetIndex);

std::string simulateUsage(const std::string& program);

}  // namespace lab
