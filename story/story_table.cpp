#include "story/story_table.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "story/csv_reader.h"

namespace story {

namespace {

std::string at(std::string_view file, int line) {
    return std::string(file) + " line " + std::to_string(line) + ": ";
}

bool isText(const CsvValue& v) {
    return std::holds_alternative<std::string>(v);
}

}  // namespace

std::vector<std::string> checkStoryTable(std::string_view text, std::string_view file) {
    std::vector<std::string> faults;
    std::vector<std::string> lines = CSVReader::split(text, CSVReader::LINE_SPLIT_RE);
    for (std::size_t n = 0; n < lines.size(); ++n)
        if (lines[n].size() > kLongestLine)
            faults.push_back(at(file, static_cast<int>(n) + 1) + "longer than " +
                             std::to_string(kLongestLine) + " bytes");
    if (!faults.empty()) return faults;
    if (lines.size() < 2) {
        faults.push_back(std::string(file) + (text.empty() ? ": empty" : ": only a header") +
                         "; the story table needs the header stage,order,character,dialogue,"
                         "dialogueEng and the lines of stages S1 to S7");
        return faults;
    }

    const std::vector<std::string> header = CSVReader::split(lines[0], CSVReader::SPLIT_RE);
    for (std::string_view col : kStoryColumns)
        if (std::find(header.begin(), header.end(), col) == header.end())
            faults.push_back(at(file, 1) + "the header has no column '" + std::string(col) + "'");
    if (!faults.empty()) return faults;

    std::array<int, kStoryStages.size()> rows{};
    for (const NumberedRow& r : CSVReader::parse(text)) {
        auto stageCell = r.row.find(std::string(kColStage));
        if (stageCell == r.row.end() || !isText(stageCell->second)) continue;
        const std::string& stage = std::get<std::string>(stageCell->second);
        auto s = std::find(kStoryStages.begin(), kStoryStages.end(), stage);
        if (s == kStoryStages.end()) continue;  // not a story row: the dialogue skips it
        ++rows[static_cast<std::size_t>(s - kStoryStages.begin())];
        for (std::string_view col : kStoryColumns) {
            auto cell = r.row.find(std::string(col));
            if (cell == r.row.end()) {
                faults.push_back(at(file, r.line) + "a row of " + stage + " without its '" +
                                 std::string(col) + "' cell");
            } else if (col == kColOrder) {
                if (!std::holds_alternative<std::int32_t>(cell->second))
                    faults.push_back(at(file, r.line) + "'order' must be a whole number");
            } else if (!isText(cell->second)) {
                faults.push_back(at(file, r.line) + "'" + std::string(col) +
                                 "' reads as a number; the dialogue needs text there");
            } else if (col != kColStage && std::get<std::string>(cell->second).empty()) {
                faults.push_back(at(file, r.line) + "'" + std::string(col) + "' is empty");
            }
        }
    }
    for (std::size_t i = 0; i < kStoryStages.size(); ++i)
        if (rows[i] < kLinesShown[i])
            faults.push_back(std::string(file) + ": stage " + std::string(kStoryStages[i]) +
                             " has " + std::to_string(rows[i]) + " lines; its dialogue shows " +
                             std::to_string(kLinesShown[i]));
    return faults;
}

std::vector<std::string> checkStoryTableIn(const std::string& gameDataDir) {
    const std::string path = gameDataDir + "/" + std::string(kStoryFile);
    std::ifstream in(path, std::ios::binary);
    if (!in) return {path + ": missing; the story table cannot be read"};
    std::ostringstream text;
    text << in.rdbuf();
    return checkStoryTable(text.str(), path);
}

}  // namespace story
