#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// How wide a line of text is set at a size, and how far apart lines stand: what a font
// library (the window's) or a browser (the page's) answers about the game's font.
class TextMeasure {
  public:
    virtual ~TextMeasure() = default;
    // Width in pixels of one line (no "\n") at the pixel size; negative if it cannot be told.
    virtual int lineWidth(std::string_view line, int pixelSize, bool bold) = 0;
    // Distance in pixels from one line's top to the next one's.
    virtual int lineSkip(int pixelSize, bool bold) = 0;
    // Height in pixels of the text broken into lines no wider than wrapW; negative if it
    // cannot be told.
    virtual int wrappedHeight(std::string_view text, int pixelSize, bool bold, int wrapW) = 0;
};

// The size a label is set at so that it fits its box: lines break at "\n"; a text too wide for
// its box (or with too many lines for its height) is set smaller until it fits, so nothing runs
// off a button or panel. boxW, boxH 0: no limit that way.
int fittedTextSize(std::string_view text, int pixelSize, bool bold, int boxW, int boxH,
                   TextMeasure& measure);

// The size a wrapping label is set at so that its lines of wrapW pixels fit boxH.
int wrappedTextSize(std::string_view text, int pixelSize, bool bold, int wrapW, int boxH,
                    TextMeasure& measure);

// The width a wrapping label breaks its lines at in a box boxW wide (0: it does not wrap): the
// same air on either side as the fit leaves.
int wrapWidth(bool wrap, int boxW);

// The size of a label in its box by the rule that applies to it.
int labelTextSize(std::string_view text, bool wrap, int pixelSize, bool bold, int boxW, int boxH,
                  TextMeasure& measure);

// The text's lines: broken at "\n" and, with wrapW > 0, before a word that would run past
// wrapW; a word longer than a whole line is broken between its characters.
std::vector<std::string> wrapLines(std::string_view text, int pixelSize, bool bold, int wrapW,
                                   TextMeasure& measure);

}  // namespace platform
