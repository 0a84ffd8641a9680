/*
 * Holds the checks that do not depend on what a table's columns mean. One function inspects raw
 * text line by line; another reads a file under the size limit and passes its text to a checker
 * supplied by the caller, which is how both tables share the same file handling.
 */
#include "story/table_text.h"

#include <algorithm>

#include "core/regular_file.h"
#include "story/csv_reader.h"

namespace story {

std::string atLine(std::string_view file, std::size_t line) {
    return std::string(file) + " line " + std::to_string(line) + ": ";
}

std::vector<std::string> checkTableText(std::string_view text, std::string_view file) {
    // Returns before the text is split, so an oversized table costs no line-by-line work.
    if (text.size() > kLargestTable)
        return {std::string(file) + ": " + std::to_string(text.size()) + " bytes, larger than " +
                std::to_string(kLargestTable) + "; this is not a table of the game"};
    std::vector<std::string> faults;
    const std::vector<std::string_view> lines = CSVReader::lines(text);
    for (std::size_t n = 0; n < lines.size(); ++n) {
        const std::string_view line = lines[n];
        if (line.size() > kLongestLine) {
            faults.push_back(atLine(file, n + 1) + "longer than " + std::to_string(kLongestLine) +
                             " bytes");
        } else if (std::count(line.begin(), line.end(), '"') % 2 != 0) {
            // Only parity is tested: a doubled quote inside a quoted cell adds two and keeps the
            // count even.
            faults.push_back(atLine(file, n + 1) +
                             "a quote is not closed on this line (a line break inside a cell "
                             "is written <br>)");
        }
    }
    return faults;
}

std::vector<std::string> checkTableFile(
    const std::string& gameDataDir, std::string_view fileName, std::string_view missing,
    const std::function<std::vector<std::string>(std::string_view, std::string_view)>& check) {
    const std::string path = gameDataDir + "/" + std::string(fileName);
    core::FileRead read = core::readRegularFile(path, kLargestTable);
    // An absent file gets the caller's wording; other read failures carry the reader's own error.
    // The checker runs only when there is text.
    if (read.missing) return {path + ": missing" + std::string(missing)};
    if (!read.text) return {path + ": " + read.error};
    return check(*read.text, path);
}

}  // namespace story
