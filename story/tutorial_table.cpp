/*
 * Checks the tutorial's table and joins its faults with those of the story table. Broken raw text
 * ends the check early; otherwise each row is matched to a page label and its texts tested, and
 * afterwards the labels that no row supplied are listed.
 */
#include "story/tutorial_table.h"

#include <algorithm>

#include "story/csv_reader.h"
#include "story/story_table.h"
#include "story/table_text.h"

namespace story {

namespace {

// Null stands for both a missing cell and one that does not hold text, so callers treat the two
// alike.
const std::string* textCell(const CsvRow& row, std::string_view column) {
    auto it = row.find(std::string(column));
    return it == row.end() ? nullptr : std::get_if<std::string>(&it->second);
}

}  // namespace

std::vector<std::string> checkTutorialTable(std::string_view text, std::string_view file) {
    std::vector<std::string> faults = checkTableText(text, file);
    if (!faults.empty()) return faults;
    const std::string where(file);
    std::array<int, kTutorialLabels.size()> seen{}, firstLine{};
    for (const NumberedRow& r : CSVReader::parse(text)) {
        const std::string at = where + " line " + std::to_string(r.line) + ": ";
        const std::string* label = textCell(r.row, kColLabel);
        auto it = label ? std::find(kTutorialLabels.begin(), kTutorialLabels.end(), *label)
                        : kTutorialLabels.end();
        // Unlike the story table, where foreign rows are passed over, a row without a known label
        // is a fault here.
        if (it == kTutorialLabels.end()) {
            faults.push_back(at + "not one of the nine page labels");
            continue;
        }
        const auto i = static_cast<std::size_t>(it - kTutorialLabels.begin());
        if (seen[i]++ > 0)
            faults.push_back(at + "the label " + *label +
                             " appears more than once (first on line " +
                             std::to_string(firstLine[i]) + ")");
        else
            firstLine[i] = r.line;
        // Repeated rows have their texts checked as well.
        for (std::string_view col : {kColText, kColTextEng}) {
            const std::string* t = textCell(r.row, col);
            if (!t || t->empty())
                faults.push_back(at + "'" + std::string(col) + "' must be a non-empty text");
        }
    }
    for (std::size_t i = 0; i < kTutorialLabels.size(); ++i)
        if (seen[i] == 0)
            faults.push_back(where + ": the label " + std::string(kTutorialLabels[i]) +
                             " is missing");
    return faults;
}

std::vector<std::string> checkTutorialTableIn(const std::string& gameDataDir) {
    return checkTableFile(gameDataDir, kTutorialFile, "", checkTutorialTable);
}

// Checks the second table even when the first has faults, so one run lists the problems of both,
// story table first.
std::vector<std::string> checkStoryData(const std::string& gameDataDir) {
    std::vector<std::string> faults = checkStoryTableIn(gameDataDir);
    for (std::string& f : checkTutorialTableIn(gameDataDir))
        faults.push_back(std::move(f));
    return faults;
}

}  // namespace story
