// The story table reader: how text becomes rows, cell by cell.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/resources.h"
#include "story/csv_reader.h"

namespace {

using story::CSVReader;
using story::CsvRow;
using story::CsvValue;

// Keeps only the cells and drops the line numbers, so the cases compare contents alone; line
// numbers have a test of their own.
std::vector<CsvRow> rowsOf(const std::string& text) {
    std::vector<CsvRow> rows;
    for (auto& r : CSVReader::parse(text))
        rows.push_back(r.row);
    return rows;
}

// Building a std::string first makes the value text, apart from the ints and floats that the
// expected rows give as bare literals such as 7 or 2.5f.
CsvValue text(const char* s) {
    return std::string(s);
}

TEST(StoryReader, EdgeCasesOfTheTableFormat) {
    struct Case {
        const char* what;
        std::string text;
        std::vector<CsvRow> rows;
    };
    // Some cases need tracing. In x,"y,z the first comma has one quote after it, an odd number, so
    // it stays in the cell; the second has none and splits, giving x,"y and z. In 1<c>500.25 the
    // marker turns into a comma before the number is read, hence 1500.25. 3000000000 is above the
    // int limit of 2147483647 and becomes a float. In <b\r> the backslash goes first, which leaves
    // <br>, and that becomes a line break.
    const std::vector<Case> cases = {
        {"an empty text", "", {}},
        {"only a header", "a,b", {}},
        {"only a header and its line break", "a,b\n", {}},
        {"a line break at the end adds no row",
         "a,b\nx,y\n",
         {{{"a", text("x")}, {"b", text("y")}}}},
        {"blank lines anywhere are skipped",
         "a\n\nx\n\n\ny\n",
         {{{"a", text("x")}}, {{"a", text("y")}}}},
        {"each kind of line break ends one line",
         "a\r\nw\n\rx\ny\rz",
         {{{"a", text("w")}}, {{"a", text("x")}}, {{"a", text("y")}}, {{"a", text("z")}}}},
        {"carriage return, line feed, carriage return: one break, then a blank line",
         "a\r\n\rx",
         {{{"a", text("x")}}}},
        {"an empty first cell skips the line even with text after it",
         "a,b\n,later\nx,y",
         {{{"a", text("x")}, {"b", text("y")}}}},
        {"a first cell of two quotes stays in, as the empty text",
         "a,b\n\"\",y",
         {{{"a", text("")}, {"b", text("y")}}}},
        {"a comma followed by an odd number of quotes does not split",
         "a,b\nx,\"y,z",
         {{{"a", text("x,\"y")}, {"b", text("z")}}}},
        {"a comma inside quotes does not split",
         "a,b\n\"Hello, Mom\",z",
         {{{"a", text("Hello, Mom")}, {"b", text("z")}}}},
        {"numbers: leading zeros, signs, blanks; text stays text",
         "a,b,c,d,e\n007,S1,-3, 42 ,+5",
         {{{"a", 7}, {"b", text("S1")}, {"c", -3}, {"d", 42}, {"e", 5}}}},
        {"reals: a point, an exponent, a grouped whole part; too big for an int",
         "a,b,c,d,e\n2.5,1e3,.5,1<c>500.25,3000000000",
         {{{"a", 2.5f}, {"b", 1000.0f}, {"c", 0.5f}, {"d", 1500.25f}, {"e", 3e9f}}}},
        {"not numbers: a lone sign, a bare point, a dangling exponent, a comma first",
         "a,b,c,d\n-,.,1e,\"<c>5\"",
         {{{"a", text("-")}, {"b", text(".")}, {"c", text("1e")}, {"d", text(",5")}}}},
        {"<c> and <br> after the quotes are gone",
         "a\nWait<c> what?<br>Really?",
         {{{"a", text("Wait, what?\nReally?")}}}},
        {"every quote at either end goes, doubled ones inside stay",
         "a,b\n\"\"\"x\"\"y\"\"\",\"z\"",
         {{{"a", text("x\"\"y")}, {"b", text("z")}}}},
        {"backslashes are dropped before the markers are read",
         "a\nback\\slash<b\\r>",
         {{{"a", text("backslash\n")}}}},
        {"a quoted header cell keeps its quotes",
         "\"name\",b\nx,y",
         {{{"\"name\"", text("x")}, {"b", text("y")}}}},
        {"header cells are not trimmed or converted",
         " a ,7\nx,y",
         {{{" a ", text("x")}, {"7", text("y")}}}},
        {"cells beyond the header are ignored; a short line lacks the rest",
         "a,b\n1,2,3\nx",
         {{{"a", 1}, {"b", 2}}, {{"a", text("x")}}}},
        {"the later of two equal header cells wins",
         "a,a\nfirst,second",
         {{{"a", text("second")}}}},
        {"Korean text is text", "c\n엄마", {{{"c", text("엄마")}}}},
    };
    // EXPECT lets the remaining cases run after a failure, and the streamed text tells which one
    // failed.
    for (const Case& c : cases)
        EXPECT_EQ(rowsOf(c.text), c.rows) << c.what;
}

TEST(StoryReader, RowsKnowTheirLines) {
    auto rows = CSVReader::parse("a\n\nx\r\n,skipped\ny");
    // ASSERT stops the test here if the count is wrong, since indexing a shorter vector below
    // would be undefined.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].line, 3);
    EXPECT_EQ(rows[1].line, 5);
}

TEST(StoryReader, ReadsAPackagedResourceAfreshEachTime) {
    auto dir = std::filesystem::temp_directory_path() / "studyroom-story-reader";
    std::filesystem::create_directories(dir);
    core::Resources resources(dir.string());
    // A missing resource gives an empty result, not an exception. This check needs a directory
    // with no scenario.csv left in it.
    EXPECT_TRUE(CSVReader::Read(resources, "scenario").empty());  // no such resource
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before Read opens it.
    std::ofstream(dir / "scenario.csv") << "stage,order\nS1,1\n";
    auto rows = CSVReader::Read(resources, "scenario");
    ASSERT_EQ(rows.size(), 1u);
    // Cells are converted on this path as well: order holds the int 1, not the text "1".
    EXPECT_EQ(rows[0].at("order"), CsvValue(1));
    // Opening the stream again truncates the file, so the new table replaces the old one. Two rows
    // through the same Resources object show that the first result was not kept.
    std::ofstream(dir / "scenario.csv") << "stage,order\nS2,5\nS2,6\n";
    EXPECT_EQ(CSVReader::Read(resources, "scenario").size(), 2u);
    // Clears the directory so that the next run starts without the resource again.
    std::filesystem::remove_all(dir);
}

}  // namespace
