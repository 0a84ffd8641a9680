/*
 * Checks the story table against what the dialogue will ask of it and collects the faults as
 * messages. The checks run from coarse to fine: raw text, presence of rows, header, then each
 * story row's cells, and last the number of rows per stage. The first three stop the work when
 * they fail, because the later ones would only repeat the same cause; cell and row-count faults
 * are gathered together.
 */
#include "story/story_table.h"

#include <algorithm>

#include "story/csv_reader.h"

namespace story {

namespace {

std::string at(std::string_view file, int line) {
    return atLine(file, static_cast<std::size_t>(line));
}

bool isText(const CsvValue& v) {
    return std::holds_alternative<std::string>(v);
}

}  // namespace

std::vector<std::string> checkStoryTable(std::string_view text, std::string_view file) {
    std::vector<std::string> faults = checkTableText(text, file);
    if (!faults.empty()) return faults;
    const std::vector<std::string_view> lines = CSVReader::lines(text);
    if (lines.size() < 2) {
        faults.push_back(std::string(file) + (text.empty() ? ": empty" : ": only a header") +
                         "; the story table needs the header stage,order,character,dialogue,"
                         "dialogueEng and the lines of stages S1 to S7");
        return faults;
    }

    const std::vector<std::string> header = CSVReader::cells(lines[0]);
    for (std::string_view col : kStoryColumns)
        if (std::find(header.begin(), header.end(), col) == header.end())
            faults.push_back(at(file, 1) + "the header has no column '" + std::string(col) + "'");
    // One missing column would otherwise be reported again for each story row.
    if (!faults.empty()) return faults;

    // The three arrays run parallel to kStoryStages, so slot 0 belongs to S1.
    std::array<int, kStoryStages.size()> rows{};
    std::array<int, kStoryStages.size()> firstLine{}, lastLine{};
    for (const NumberedRow& r : CSVReader::parse(text)) {
        auto stageCell = r.row.find(std::string(kColStage));
        // Rows without a text stage are passed over here as dialogue::load() passes over them, so
        // they count towards no stage.
        if (stageCell == r.row.end() || !isText(stageCell->second)) continue;
        const std::string& stage = std::get<std::string>(stageCell->second);
        auto s = std::find(kStoryStages.begin(), kStoryStages.end(), stage);
        if (s == kStoryStages.end()) continue;  // not a story row: the dialogue skips it
        const auto i = static_cast<std::size_t>(s - kStoryStages.begin());
        ++rows[i];
        // Zero can mean "no row yet" because line numbers start at 1.
        if (firstLine[i] == 0) firstLine[i] = r.line;
        lastLine[i] = r.line;
        // The order cell must hold an integer and the others text. The stage cell is left out of
        // the empty check, having already matched a stage name.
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
    // A short stage is named where its rows end, with the lines the reader skips among them and
    // right after them: a line of empty cells in place of a row is the usual cause. A stage with
    // no row at all has no line to name.
    for (std::size_t i = 0; i < kStoryStages.size(); ++i) {
        // Extra rows are accepted; only a stage with fewer rows than its dialogue shows is a
        // fault.
        if (rows[i] >= kLinesShown[i]) continue;
        const int where = lastLine[i];
        std::string skipped;
        for (std::size_t n = static_cast<std::size_t>(firstLine[i]); where > 0 && n < lines.size();
             ++n) {
            if (lines[n].empty()) continue;
            if (!CSVReader::cells(lines[n])[0].empty()) {
                if (n + 1 > static_cast<std::size_t>(where)) break;
                continue;
            }
            skipped += (skipped.empty() ? "" : ", ") + std::to_string(n + 1);
        }
        faults.push_back((where > 0 ? at(file, where) : std::string(file) + ": ") + "stage " +
                         std::string(kStoryStages[i]) + " has " + std::to_string(rows[i]) +
                         " lines; its dialogue shows " + std::to_string(kLinesShown[i]) +
                         (skipped.empty() ? std::string()
                                          : " (the reader skips line " + skipped +
                                                ": its first cell is empty)"));
    }
    return faults;
}

// Hands checkStoryTable over as the callback, so reading the file and wording a read failure stay
// in checkTableFile.
std::vector<std::string> checkStoryTableIn(const std::string& gameDataDir) {
    return checkTableFile(gameDataDir, kStoryFile, "; the story table cannot be read",
                          checkStoryTable);
}

}  // namespace story
