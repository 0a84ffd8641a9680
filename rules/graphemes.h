#pragma once

#include <cstddef>
#include <vector>

namespace rules {

// Where the extended grapheme clusters of a text begin: the characters as a player counts
// them (an emoji sequence, a flag, a Hangul jamo sequence, a letter with its marks are one).
// The first entry is 0; the text's end is not listed. Empty text: no entry.
std::vector<std::size_t> graphemeStarts(const std::vector<char32_t>& text);

}  // namespace rules
