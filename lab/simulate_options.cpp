#include "lab/simulate_options.h"

#include <algorithm>
#include <sstream>

#include "lab/policy.h"
#include "rules/stage_numbers.h"

namespace lab {

namespace {

bool toLong(const std::string& s, long long lo, long long hi, long long& out) {
    if (s.empty() || s.size() > 18) return false;
    std::size_t used = 0;
    try {
        out = std::stoll(s, &used);
    } catch (const std::exception&) {
        return false;
    }
    return used == s.size() && out >= lo && out <= hi;
}

std::vector<std::string> splitList(const std::string& s) {
    std::vector<std::string> out;
    std::stringstream in(s);
    std::string item;
    while (std::getline(in, item, ','))
        out.push_back(item);
    return out;
}

bool validStage(long long s) {
    return (s >= rules::kFirstStoryStage && s <= rules::kLastStoryStage) ||
           s == rules::kEndlessStage;
}

std::string joinStages(const std::vector<int>& v) {
    std::string s;
    for (int x : v)
        s += (s.empty() ? "" : ",") + std::to_string(x);
    return s;
}

std::string joinNames(const std::vector<std::string>& v) {
    std::string s;
    for (const std::string& x : v)
        s += (s.empty() ? "" : ",") + x;
    return s;
}

}  // namespace

ParsedSimulate parseSimulate(const std::vector<std::string>& args) {
    ParsedSimulate r;
    SimulateOptions& o = r.options;
    auto fail = [&r](std::string why) {
        r.ok = false;
        r.error = std::move(why);
        return r;
    };
    const std::vector<std::string> known = policyNames();
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& v) {
            if (i + 1 >= args.size()) return false;
            v = args[++i];
            return true;
        };
        std::string v;
        long long n = 0;
        if (a == "--simulate") {
            continue;
        } else if (a == "--scripts") {
            if (!value(v) || (v != "all" && v != "lost" && v != "clear"))
                return fail("--scripts takes all, lost or clear: the days to save as scripts");
            o.scripts = v;
        } else if (a == "--replays") {
            if (!value(v) || (v != "all" && v != "lost" && v != "clear"))
                return fail("--replays takes all, lost or clear: the days to save as replays");
            o.replays = v;
        } else if (a == "--days") {
            if (!value(v) || !toLong(v, 1, 100000000, n))
                return fail("--days takes a number of seeds from 1 up");
            o.days = static_cast<long>(n);
        } else if (a == "--out") {
            if (!value(v) || v.empty()) return fail("--out takes a folder");
            o.out = v;
        } else if (a == "--stages") {
            if (!value(v)) return fail("--stages takes a list such as 1,2,10");
            o.stages.clear();
            for (const std::string& s : splitList(v)) {
                if (!toLong(s, 0, 100, n) || !validStage(n))
                    return fail("--stages: '" + s + "' is no stage (1 to 7, 10 the endless mode)");
                if (std::find(o.stages.begin(), o.stages.end(), n) == o.stages.end())
                    o.stages.push_back(static_cast<int>(n));
            }
            if (o.stages.empty()) return fail("--stages names no stage");
        } else if (a == "--policies") {
            if (!value(v)) return fail("--policies takes a list such as careful,slow");
            o.policies.clear();
            for (const std::string& p : splitList(v)) {
                if (std::find(known.begin(), known.end(), p) == known.end())
                    return fail("--policies: no kind of player is called '" + p + "' (there are " +
                                joinNames(known) + ")");
                if (std::find(o.policies.begin(), o.policies.end(), p) == o.policies.end())
                    o.policies.push_back(p);
            }
            if (o.policies.empty()) return fail("--policies names no player");
        } else if (a == "--jobs") {
            if (!value(v) || !toLong(v, 1, 1024, n)) return fail("--jobs takes 1 to 1024");
            o.jobs = static_cast<int>(n);
        } else if (a == "--first-seed") {
            if (!value(v) || !toLong(v, 0, 1000000000000000LL, n))
                return fail("--first-seed takes a number from 0 up");
            o.firstSeed = static_cast<std::uint64_t>(n);
        } else if (a == "--data") {
            if (!value(v) || v.empty())
                return fail("--data takes a data folder, a stage table or a scene file");
            o.compareData = v;
        } else if (a == "--cap") {
            if (!value(v) || !toLong(v, 10, 86400, n))
                return fail("--cap takes the seconds an endless day may last, 10 to 86400");
            o.capSeconds = static_cast<double>(n);
        } else if (a == "--simulate-worker") {
            std::string w, ws;
            if (!value(w) || !value(ws) || !toLong(w, 0, 1023, n)) return fail("bad worker flags");
            o.worker = static_cast<int>(n);
            if (!toLong(ws, 1, 1024, n) || o.worker >= n) return fail("bad worker flags");
            o.workers = static_cast<int>(n);
        } else if (a == "--game-data") {
            if (!value(o.gameData)) return fail("--game-data takes a folder");
        } else if (a == "--dataset") {
            std::string idx;
            if (!value(idx) || !value(o.dataset) || !toLong(idx, 0, 1, n))
                return fail("bad dataset flags");
            o.datasetIndex = static_cast<int>(n);
        } else {
            return fail("--simulate does not know '" + a + "'");
        }
    }
    if (o.days <= 0) return fail("--simulate needs --days K");
    if (o.out.empty()) return fail("--simulate needs --out DIR");
    if (o.policies.empty()) o.policies = known;
    r.ok = true;
    return r;
}

std::vector<std::string> workerArgs(const SimulateOptions& o, int worker, int workers,
                                    const std::string& dataset, int datasetIndex) {
    std::vector<std::string> a{"--simulate-worker",
                               std::to_string(worker),
                               std::to_string(workers),
                               "--days",
                               std::to_string(o.days),
                               "--out",
                               o.out,
                               "--stages",
                               joinStages(o.stages),
                               "--policies",
                               joinNames(o.policies),
                               "--first-seed",
                               std::to_string(o.firstSeed),
                               "--cap",
                               std::to_string(static_cast<long long>(o.capSeconds)),
                               "--game-data",
                               o.gameData,
                               "--dataset",
                               std::to_string(datasetIndex),
                               dataset};
    if (!o.scripts.empty()) a.insert(a.end(), {"--scripts", o.scripts});
    if (!o.replays.empty()) a.insert(a.end(), {"--replays", o.replays});
    return a;
}

std::string simulateUsage(const std::string& program) {
    return "  " + program +
           " --simulate --days K --out DIR [--stages 1,..,7,10] [--policies careful,slow,greedy,"
           "random]\n"
           "      [--jobs N] [--first-seed S] [--data DIR|STAGES.json|SCENE.json]\n"
           "      [--scripts all|lost|clear] [--replays all|lost|clear] [--cap SECONDS]\n"
           "      plays K seeded days per stage and player on every core; writes DIR/days.csv,\n"
           "      DIR/summary.csv and DIR/plots; --data also plays the same seeds on another\n"
           "      data folder (or with the stage table or one scene replaced) and writes\n"
           "      DIR/compare.csv\n";
}

}  // namespace lab
