#pragma once

#include <string_view>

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
};

// The size a label is set at so that it fits its box: lines break at "\n"; a text too wide for
// its box (or with too many lines for its height) is set smaller until it fits, so nothing runs
// off a button or panel. boxW, boxH 0: no limit that way.
int fittedTextSize(std::string_view text, int pixelSize, bool bold, int boxW, int boxH,
                   TextMeasure& measure);

}  // namespace platform
