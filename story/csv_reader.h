#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace core {
class Resources;
}

namespace story {

// A cell after conversion: a whole number, a real, or the text itself.
using CsvValue = std::variant<std::int32_t, float, std::string>;
// Column name to value; only the columns both the header and the line supply.
using CsvRow = std::map<std::string, CsvValue>;

// A row with the number of the text line it came from (1 is the header), for messages.
struct NumberedRow {
    int line = 0;
    CsvRow row;
};

// Turns comma-separated text into rows keyed by the header's cells. Generic on purpose: the
// story table is its one user today, but nothing here knows that table's columns.
class CSVReader {
  public:
    // Stripped from both ends of every value.
    static constexpr std::string_view TRIM_CHARS = "\"";

    // The rows of the packaged text resource NAME ("scenario" is data/scenario.csv); empty
    // when there is no such resource.
    static std::vector<CsvRow> Read(core::Resources& resources, std::string_view name);

    // The rows of a text already in hand, with their line numbers.
    static std::vector<NumberedRow> parse(std::string_view text);

    // The lines of a text, the empty ones included (an empty text is one empty line). A line
    // ends at "\r\n", "\n\r", "\n" or "\r", the two-character breaks taken whole. A UTF-8
    // byte-order mark at the start is not part of the first line. One pass, no copies.
    static std::vector<std::string_view> lines(std::string_view text);

    // The cells of one line: it splits at every comma followed by an even number of double
    // quotes up to the end of the line, so commas inside a quoted cell stay in the cell. One
    // pass over the line.
    static std::vector<std::string> cells(std::string_view line);

    // One cell as the table means it: quotes off both ends, backslashes dropped, "<br>" a line
    // feed, "<c>" a comma, then a whole number, else a real, else the text.
    static CsvValue convert(std::string cell);
};

// Number forms a cell may take: surrounding white space and a leading sign; a real may also
// have a decimal point, an exponent and commas grouping the whole part.
std::optional<std::int32_t> parseInt32(std::string_view text);
std::optional<float> parseReal(std::string_view text);

}  // namespace story
