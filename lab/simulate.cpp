#include "lab/simulate.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

#include "game/stage_table_reader.h"
#include "lab/comparison.h"
#include "lab/day_row.h"
#include "lab/jobs.h"
#include "lab/plots.h"
#include "lab/progress.h"
#include "lab/simulate_options.h"
#include "lab/summary.h"
#include "lab/worker.h"
#include "lab/worker_pool.h"

namespace fs = std::filesystem;

namespace lab {

namespace {

void writeFile(const fs::path& path, const std::string& text) {
    std::ofstream f(path, std::ios::binary);
    f << text;
    if (!f) throw std::runtime_error("cannot write " + path.string());
}

struct Results {
    std::vector<std::optional<std::string>> rows;  // by day index
    std::vector<DayRow> parsed;
};

void writeRun(const fs::path& folder, const SimulateOptions& o, const Results& r,
              Summary& summary) {
    std::string days = daysHeader() + '\n';
    for (const auto& row : r.rows)
        days += *row + '\n';
    writeFile(folder / "days.csv", days);
    summary = summarize(r.parsed, o.stages, o.policies);
    std::ostringstream s;
    writeSummaryCsv(summary, s);
    writeFile(folder / "summary.csv", s.str());
    std::ostringstream md;
    printMarkdownTable(summary, md);
    writeFile(folder / "table.md", md.str());
    fs::create_directories(folder / "plots");
    writeFile(folder / "plots" / "clear_rate.svg", clearRatePlot(summary));
    writeFile(folder / "plots" / "loss_hours.svg", lossHourPlot(summary));
    if (std::find(o.stages.begin(), o.stages.end(), 10) != o.stages.end())
        writeFile(folder / "plots" / "endless_scores.svg", endlessScorePlot(summary));
}

int runParent(SimulateOptions o, std::ostream& out, std::ostream& err) {
    o.gameData = fs::absolute(o.gameData).string();
    fs::create_directories(o.out);
    // The saved days of an earlier run in the same folder would pass for this run's.
    fs::remove_all(fs::path(o.out) / "days");
    fs::remove_all(fs::path(o.out) / "compare" / "days");
    fs::remove_all(fs::path(o.out) / "replays");
    fs::remove_all(fs::path(o.out) / "compare" / "replays");
    // The game's own table is read before any day too: a broken one stops the run at once.
    game::readStageTableIn(o.gameData);
    std::vector<std::string> datasets{o.gameData};
    if (!o.compareData.empty()) fs::create_directories(fs::path(o.out) / "compare");
    if (!o.compareData.empty())
        datasets.push_back(comparisonData(o.compareData, o.gameData, o.out));
    if (!o.scripts.empty()) {
        fs::create_directories(fs::path(o.out) / "days");
        if (datasets.size() > 1) fs::create_directories(fs::path(o.out) / "compare" / "days");
    }
    if (!o.replays.empty()) {
        fs::create_directories(fs::path(o.out) / "replays");
        if (datasets.size() > 1) fs::create_directories(fs::path(o.out) / "compare" / "replays");
    }
    const std::vector<DayPlan> plans = allDays(o);
    int jobs =
        o.jobs > 0 ? o.jobs : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    jobs = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(jobs), plans.size()));

    std::vector<std::vector<std::string>> argLists;
    for (std::size_t d = 0; d < datasets.size(); ++d)
        for (int w = 0; w < jobs; ++w)
            argLists.push_back(workerArgs(o, w, jobs, datasets[d], static_cast<int>(d)));
    std::vector<Results> results(datasets.size());
    for (Results& r : results)
        r.rows.resize(plans.size());

    const bool terminal = ::isatty(STDERR_FILENO);
    Progress progress(err, static_cast<long>(plans.size() * datasets.size()), terminal);
    std::string firstError;
    // Days that could not be played: the one earliest in the run is told, whichever worker
    // came to its own first, so the same broken data always gives the same message.
    std::size_t failedDays = 0, earliestFailed = 0;
    std::string earliestWhy;
    {
        WorkerPool pool(argLists);
        const bool ok = pool.run(
            [&](const std::string& l) {
                // "SET|INDEX<tab>row": which data set and which day of the run.
                const std::size_t tab = l.find('\t');
                std::size_t idx = 0;
                int set = 0;
                const std::size_t bar = l.find('|');
                try {
                    set = std::stoi(l.substr(0, bar));
                    idx = std::stoul(l.substr(bar + 1, tab - bar - 1));
                } catch (const std::exception&) {
                    if (firstError.empty()) firstError = "a worker wrote: " + l;
                    return;
                }
                const std::string rest = l.substr(tab + 1);
                if (set < 0 || static_cast<std::size_t>(set) >= results.size() ||
                    idx >= plans.size()) {
                    if (firstError.empty()) firstError = "a worker wrote: " + l;
                    return;
                }
                if (rest.rfind("error\t", 0) == 0) {
                    const std::size_t key = static_cast<std::size_t>(set) * plans.size() + idx;
                    if (failedDays++ == 0 || key < earliestFailed) {
                        earliestFailed = key;
                        earliestWhy = (set ? "the other data, stage " : "stage ") +
                                      std::to_string(plans[idx].stage) + ", " + plans[idx].policy +
                                      ", seed " + std::to_string(plans[idx].seed) + ": " +
                                      rest.substr(6);
                    }
                } else {
                    results[static_cast<std::size_t>(set)].rows[idx] = rest;
                }
                progress.done(1);
            },
            [&] { progress.tick(); }, 200);
        if (failedDays)
            firstError = earliestWhy + (failedDays > 1 ? " (and " + std::to_string(failedDays - 1) +
                                                             " more days could not be played)"
                                                       : "");
        if (!ok && firstError.empty()) firstError = "a worker process failed";
    }
    progress.finish();
    if (!firstError.empty()) {
        err << "studyroom: --simulate: " << firstError << '\n';
        return 1;
    }
    std::vector<Summary> summaries(datasets.size());
    for (std::size_t d = 0; d < datasets.size(); ++d) {
        Results& r = results[d];
        for (const auto& row : r.rows) {
            if (!row) {
                err << "studyroom: --simulate: a day's result never came\n";
                return 1;
            }
            auto p = parseDayRow(*row);
            if (!p) {
                err << "studyroom: --simulate: a day's result is garbled: " << *row << '\n';
                return 1;
            }
            r.parsed.push_back(*p);
        }
        const fs::path folder = d == 0 ? fs::path(o.out) : fs::path(o.out) / "compare";
        writeRun(folder, o, r, summaries[d]);
    }
    printTable(summaries[0], out);
    if (datasets.size() > 1) {
        std::ostringstream c;
        writeComparisonCsv(summaries[0], summaries[1], c);
        writeFile(fs::path(o.out) / "compare.csv", c.str());
        printComparison(summaries[0], summaries[1], out);
    }
    out << "written: " << (fs::path(o.out) / "days.csv").string() << ", summary.csv, plots/\n";
    return 0;
}

}  // namespace

bool wantsSimulate(const std::vector<std::string>& args) {
    return !args.empty() && (args[0] == "--simulate" || args[0] == "--simulate-worker");
}

int simulateMain(const std::vector<std::string>& args, const std::string& gameData,
                 std::ostream& out, std::ostream& err) {
    ParsedSimulate p = parseSimulate(args);
    if (!p.ok) {
        err << "studyroom: " << p.error << "\nusage:\n" << simulateUsage("studyroom");
        return 2;
    }
    try {
        if (p.options.worker >= 0) return runWorker(p.options);
        p.options.gameData = gameData;
        return runParent(p.options, out, err);
    } catch (const std::exception& e) {
        err << "studyroom: --simulate: " << e.what() << '\n';
        return 1;
    }
}

}  // namespace lab
