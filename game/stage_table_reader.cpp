#include "game/stage_table_reader.h"

#include <array>
#include <cstdio>
#include <optional>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/strict_json.h"
#include "game/states.h"
#include "rules/stage_numbers.h"

namespace game {

namespace {

// Beyond these a value is a slip of the keyboard, not a tuning: ten minutes between visits is no
// visit at all, and a door or a visit of a minute outlasts any player's patience.
constexpr double kLongestWait = 600;
constexpr double kLongestStay = 60;
// The odds fields give one chance in N; the counts, the presses it takes.
constexpr int kMostOdds = 1000;

// A row's fields in the file's order: seconds (above 0, at most `most`) or whole numbers (from
// `least` to `most`).
struct Field {
    std::string_view name;
    float DifficultyRow::*seconds;
    int DifficultyRow::*count;
    double most;
    int least = 0;
};

constexpr Field kFields[] = {
    {"familySpawnMin", &DifficultyRow::familySpawnMin, nullptr, kLongestWait},
    {"familySpawnMax", &DifficultyRow::familySpawnMax, nullptr, kLongestWait},
    {"doorTimeMin", &DifficultyRow::doorTimeMin, nullptr, kLongestStay},
    {"doorTimeMax", &DifficultyRow::doorTimeMax, nullptr, kLongestStay},
    // The visitor is drawn from the first characterNum of mother, sister, dog and father.
    {"characterNum", nullptr, &DifficultyRow::characterNum, visitor::Father + 1, 1},
    {"EventProb", nullptr, &DifficultyRow::EventProb, kMostOdds, 1},
    {"eventTime", &DifficultyRow::eventTime, nullptr, kLongestStay},
    {"pushingNum", nullptr, &DifficultyRow::pushingNum, kMostOdds, 1},
    {"mosProb", nullptr, &DifficultyRow::mosProb, kMostOdds, 1},
    {"catchMos", nullptr, &DifficultyRow::catchMos, kMostOdds, 1},
};

struct FirstVisitName {
    std::string_view name;
    FirstVisit visit;
};
const std::array<FirstVisitName, 5> kFirstVisits{{
    {"none", FirstVisit::None},
    {"stage2", FirstVisit::Stage2},
    {"stage3", FirstVisit::Stage3},
    {"stage4", FirstVisit::Stage4},
    {"stage5", FirstVisit::Stage5},
}};

// The stages that have rows, in the game's order.
std::vector<int> stageNumbers() {
    std::vector<int> n;
    for (int s = rules::kFirstStoryStage; s <= rules::kLastStoryStage; ++s)
        n.push_back(s);
    n.push_back(rules::kEndlessStage);
    return n;
}

std::string theStages() {
    return std::to_string(stageNumbers().size()) +
           " stages: " + std::to_string(rules::kFirstStoryStage) + " to " +
           std::to_string(rules::kLastStoryStage) + " and the endless mode, " +
           std::to_string(rules::kEndlessStage);
}

std::string shown(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

std::vector<std::string_view> rowKeys() {
    std::vector<std::string_view> keys{"stage"};
    for (const Field& f : kFields)
        keys.push_back(f.name);
    keys.push_back("firstVisit");
    return keys;
}

FirstVisit firstVisitOf(const core::JsonFields& f) {
    const std::string name = f.text("firstVisit", std::nullopt);
    std::vector<std::string_view> known;
    for (const FirstVisitName& v : kFirstVisits) {
        if (v.name == name) return v.visit;
        known.push_back(v.name);
    }
    f.at("firstVisit")
        .fail("\"" + name + "\" is no first visit (known: " + core::joined(known) + ")");
}

void expectOrdered(const core::JsonFields& f, const DifficultyRow& row, std::string_view low,
                   float DifficultyRow::*lo, std::string_view high, float DifficultyRow::*hi) {
    if (row.*lo <= row.*hi) return;
    f.place().fail(std::string(low) + " (" + shown(row.*lo) + ") is above " + std::string(high) +
                   " (" + shown(row.*hi) + ")");
}

DifficultyRow readRow(const nlohmann::json& j, const core::JsonPlace& place) {
    const core::JsonFields f(j, place, rowKeys());
    DifficultyRow row{};
    row.stage = f.integer("stage", std::nullopt, rules::kFirstStoryStage, rules::kEndlessStage);
    const std::vector<int> stages = stageNumbers();
    bool known = false;
    for (int s : stages)
        known = known || s == row.stage;
    if (!known)
        f.at("stage").fail(std::to_string(row.stage) + " is no stage of the game's " + theStages());
    for (const Field& field : kFields) {
        if (field.seconds)
            row.*field.seconds =
                static_cast<float>(f.positive(field.name, std::nullopt, field.most));
        else
            row.*field.count =
                f.integer(field.name, std::nullopt, field.least, static_cast<int>(field.most));
    }
    row.firstVisit = firstVisitOf(f);
    expectOrdered(f, row, "familySpawnMin", &DifficultyRow::familySpawnMin, "familySpawnMax",
                  &DifficultyRow::familySpawnMax);
    expectOrdered(f, row, "doorTimeMin", &DifficultyRow::doorTimeMin, "doorTimeMax",
                  &DifficultyRow::doorTimeMax);
    return row;
}

StageTable readTable(const nlohmann::json& root, const std::string& file) {
    const core::JsonFields top(root, core::JsonPlace(file), {"stages"});
    const core::JsonPlace list = top.at("stages");
    const std::size_t n = core::expectList(top.get("stages"), list);
    StageTable table;
    for (std::size_t i = 0; i < n; ++i) {
        const core::JsonPlace at = list / i;
        DifficultyRow row = readRow(top.get("stages")[i], at);
        for (std::size_t k = 0; k < table.rows.size(); ++k)
            if (table.rows[k].stage == row.stage)
                (at / "stage")
                    .fail("stage " + std::to_string(row.stage) + " has a row already, " +
                          (list / k).path());
        table.rows.push_back(row);
    }
    for (int s : stageNumbers()) {
        bool found = false;
        for (const DifficultyRow& r : table.rows)
            found = found || r.stage == s;
        if (!found)
            list.fail(std::to_string(n) + (n == 1 ? " row" : " rows") + ", but the game has " +
                      theStages() + "; stage " + std::to_string(s) + " has none");
    }
    return table;
}

}  // namespace

StageTable parseStageTable(const std::string& text, const std::string& file) {
    const core::JsonDocument doc = core::parseJson(text, file);
    return readTable(doc.root(), file);
}

StageTable readStageTable(const std::string& path, const std::string& shown) {
    const std::string& name = shown.empty() ? path : shown;
    const core::JsonDocument doc = core::readJsonFile(path, name);
    return readTable(doc.root(), name);
}

StageTable readStageTableIn(const std::string& gameDataDir) {
    return readStageTable(gameDataDir + "/" + std::string(kStageTableFile));
}

}  // namespace game
