#include "story/tutorial_table.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "story/csv_reader.h"
#include "story/story_table.h"

namespace story {

namespace {

const std::string* textCell(const CsvRow& row, std::string_view column) {
    auto it = row.find(std::string(column));
    return it == row.end() ? nullptr : std::get_if<std::string>(&it->second);
}

}  // namespace

std::vector<std::string> checkTutorialTable(std::string_view text, std::string_view file) {
    std::vector<std::string> faults;
    const std::string where(file);
    for (const std::string& line : CSVReader::split(text, CSVReader::LINE_SPLIT_RE))
        if (line.size() > kLongestLine)
            return {where + ": a line longer than " + std::to_string(kLongestLine) + " bytes"};
    std::array<int, kTutorialLabels.size()> seen{};
    for (const NumberedRow& r : CSVReader::parse(text)) {
        const std::string at = where + " line " + std::to_string(r.line) + ": ";
        const std::string* label = textCell(r.row, kColLabel);
        auto it = label ? std::find(kTutorialLabels.begin(), kTutorialLabels.end(), *label)
                        : kTutorialLabels.end();
        if (it == kTutorialLabels.end()) {
            faults.push_back(at + "not one of the nine page labels");
            continue;
        }
        ++seen[static_cast<std::size_t>(it - kTutorialLabels.begin())];
        for (std::string_view col : {kColText, kColTextEng}) {
            const std::string* t = textCell(r.row, col);
            if (!t || t->empty())
                faults.push_back(at + "'" + std::string(col) + "' must be a non-empty text");
        }
    }
    for (std::size_t i = 0; i < kTutorialLabels.size(); ++i)
        if (seen[i] != 1)
            faults.push_back(where + ": the label " + std::string(kTutorialLabels[i]) +
                             (seen[i] == 0 ? " is missing" : " appears more than once"));
    return faults;
}

namespace {

template <class Check>
std::vector<std::string> checkFile(const std::string& path, Check check) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {path + ": missing"};
    std::ostringstream text;
    text << in.rdbuf();
    return check(text.str(), path);
}

}  // namespace

std::vector<std::string> checkTutorialTableIn(const std::string& gameDataDir) {
    return checkFile(gameDataDir + "/" + std::string(kTutorialFile), checkTutorialTable);
}

std::vector<std::string> checkStoryData(const std::string& gameDataDir) {
    std::vector<std::string> faults = checkStoryTableIn(gameDataDir);
    for (std::string& f : checkTutorialTableIn(gameDataDir))
        faults.push_back(std::move(f));
    return faults;
}

}  // namespace story
