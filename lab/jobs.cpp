#include "lab/jobs.h"

namespace lab {

std::vector<DayPlan> allDays(const SimulateOptions& o) {
    std::vector<DayPlan> days;
    days.reserve(o.stages.size() * o.policies.size() * static_cast<std::size_t>(o.days));
    for (int stage : o.stages)
        for (const std::string& p : o.policies)
            for (long i = 0; i < o.days; ++i)
                days.push_back({stage, p, o.firstSeed + static_cast<std::uint64_t>(i)});
    return days;
}

std::string scriptPath(const std::string& folder, const DayPlan& d) {
    return folder + "/days/stage" + std::to_string(d.stage) + "-" + d.policy + "-" +
           std::to_string(d.seed) + ".txt";
}

std::string replayPath(const std::string& folder, const DayPlan& d) {
    return folder + "/replays/stage" + std::to_string(d.stage) + "-" + d.policy + "-" +
           std::to_string(d.seed) + ".rep";
}

}  // namespace lab
