#include "lab/comparison.h"

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include <nlohmann/json.hpp>

#include "core/config_error.h"
#include "core/strict_json.h"
#include "game/stage_table_reader.h"
#include "rules/stage_numbers.h"

namespace fs = std::filesystem;

namespace lab {

namespace {

// A stage table is told from a scene by its content, whatever the file is called. A file that
// is no JSON at all is left to the scene loader, whose message names its line.
bool isStageTable(const std::string& file) {
    try {
        const core::JsonDocument doc = core::readJsonFile(file);
        return doc.root().is_object() && doc.root().contains("stages");
    } catch (const core::ConfigError&) {
        return false;
    }
}

// OUT/compare/data: every file of the game's data as a link, but `replaced` (a file of the
// data folder or of one folder in it), which is a copy of `given`.
std::string linkedCopy(const std::string& given, const std::string& gameData,
                       const std::string& out, const fs::path& replaced) {
    std::error_code ec;
    const fs::path folder = fs::absolute(fs::path(out) / "compare" / "data");
    fs::remove_all(folder, ec);
    fs::create_directories(folder);
    const fs::path top = *replaced.begin();
    for (const fs::directory_entry& e : fs::directory_iterator(gameData)) {
        if (e.path().filename() != top) {
            fs::create_symlink(fs::absolute(e.path()), folder / e.path().filename());
        } else if (replaced != top) {
            fs::create_directories(folder / top);
            for (const fs::directory_entry& inner : fs::directory_iterator(e.path()))
                if (inner.path().filename() != replaced.filename())
                    fs::create_symlink(fs::absolute(inner.path()),
                                       folder / top / inner.path().filename());
        }
    }
    fs::create_directories((folder / replaced).parent_path());
    fs::copy_file(given, folder / replaced);
    return folder.string();
}

std::string fixed(double v, int decimals) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

}  // namespace

std::string comparisonData(const std::string& given, const std::string& gameData,
                           const std::string& out) {
    std::error_code ec;
    if (fs::is_directory(given, ec)) {
        game::readStageTableIn(given);
        return fs::absolute(given).string();
    }
    if (!fs::is_regular_file(given, ec))
        throw std::runtime_error("--data: " + given +
                                 " is neither a data folder nor a scene file or a stage table");
    if (isStageTable(given)) {
        game::readStageTable(given);
        return linkedCopy(given, gameData, out, fs::path(game::kStageTableFile));
    }
    std::string scene = fs::path(given).filename().string();
    if (!fs::exists(fs::path(gameData) / "scenes" / scene)) scene = "InGame.json";
    return linkedCopy(given, gameData, out, fs::path("scenes") / scene);
}

void writeComparisonCsv(const Summary& base, const Summary& other, std::ostream& out) {
    out << "stage,policy,days,cleared_base,cleared_other,clear_rate_base,clear_rate_other,"
           "difference,z,p,beyond_noise,score_mean_base,score_mean_other,score_difference,"
           "score_p,score_beyond_noise\n";
    for (const Group& a : base.groups) {
        const Group& b = other.at(a.stage, a.policy);
        const RateDifference d = compareRates(a.cleared, a.days, b.cleared, b.days);
        out << a.stage << ',' << a.policy << ',' << a.days << ',' << a.cleared << ',' << b.cleared
            << ',' << fixed(a.clearRate(), 4) << ',' << fixed(b.clearRate(), 4) << ','
            << fixed(d.difference, 4) << ',' << fixed(d.z, 3) << ',' << fixed(d.p, 4) << ','
            << (d.beyondNoise() ? "yes" : "no");
        // The endless mode is never cleared: its scores are what a change moves.
        if (a.stage == rules::kEndlessStage) {
            const MeanDifference m = compareMeans(a.scores, b.scores);
            out << ',' << fixed(m.meanA, 1) << ',' << fixed(m.meanB, 1) << ','
                << fixed(m.difference, 1) << ',' << fixed(m.p, 4) << ','
                << (m.beyondNoise() ? "yes" : "no");
        } else {
            out << ",,,,,";
        }
        out << '\n';
    }
}

void printComparison(const Summary& base, const Summary& other, std::ostream& out) {
    out << "the other data against this game's, the same seeds (* beyond the noise, p < 0.05)\n";
    for (const Group& a : base.groups) {
        const Group& b = other.at(a.stage, a.policy);
        if (a.stage == rules::kEndlessStage) {
            const MeanDifference m = compareMeans(a.scores, b.scores);
            char buf[160];
            std::snprintf(
                buf, sizeof buf, "endless  %-8s %5.0f s -> %5.0f s  %+6.0f s      p=%.3f%s\n",
                a.policy.c_str(), m.meanA, m.meanB, m.difference, m.p, m.beyondNoise() ? " *" : "");
            out << buf;
            continue;
        }
        const RateDifference d = compareRates(a.cleared, a.days, b.cleared, b.days);
        char buf[160];
        std::snprintf(buf, sizeof buf,
                      "stage %-2d %-8s %5.1f%% -> %5.1f%%  %+6.1f points  p=%.3f%s\n", a.stage,
                      a.policy.c_str(), 100 * a.clearRate(), 100 * b.clearRate(),
                      100 * d.difference, d.p, d.beyondNoise() ? " *" : "");
        out << buf;
    }
}

}  // namespace lab
