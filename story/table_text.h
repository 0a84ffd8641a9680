#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace story {

// Lines longer than this are refused before any cell is read: the tables' longest line is a
// few hundred bytes, and a runaway line is a broken file, not a story.
inline constexpr std::size_t kLongestLine = 4000;
// A table larger than this is refused unread: the story table is a few kilobytes.
inline constexpr std::size_t kLargestTable = 1u << 20;

// What is wrong with a table's text before its cells mean anything, each message naming FILE
// and the line: a text over kLargestTable, lines over kLongestLine, and quotes left open on a
// line (the reader splits cells line by line, so a quote must close on its own line; a line
// break inside a cell is written <br>). Empty when the text can be read as a table.
std::vector<std::string> checkTableText(std::string_view text, std::string_view file);

// "FILE line N: ".
std::string atLine(std::string_view file, std::size_t line);

// Reads <gameDataDir>/<fileName> (a regular file within kLargestTable) and runs CHECK over its
// text; a file that cannot be read is one fault naming it. `missing` follows the file's name
// when it does not exist.
std::vector<std::string> checkTableFile(
    const std::string& gameDataDir, std::string_view fileName, std::string_view missing,
    const std::function<std::vector<std::string>(std::string_view, std::string_view)>& check);

}  // namespace story
