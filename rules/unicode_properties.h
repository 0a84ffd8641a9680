#pragma once

namespace rules::unicode {

// Grapheme cluster break classes, in the generator's order.
enum class GraphemeBreak {
    Other,
    CR,
    LF,
    Control,
    Extend,
    ZWJ,
    RegionalIndicator,
    Prepend,
    SpacingMark,
    L,
    V,
    T,
    LV,
    LVT,
};

bool isWhiteSpace(char32_t c);
// Control and format characters and the line and paragraph separators.
bool isControlOrFormat(char32_t c);
bool isExtendedPictographic(char32_t c);
int combiningClass(char32_t c);
GraphemeBreak graphemeBreak(char32_t c);

// One level of canonical decomposition (Hangul syllables excluded: they are arithmetic).
// Returns false when c has none; second is 0 when c maps to a single code point.
bool decompose(char32_t c, char32_t& first, char32_t& second);
// The primary composite of a pair, or 0 (Hangul excluded).
char32_t compose(char32_t first, char32_t second);

}  // namespace rules::unicode
