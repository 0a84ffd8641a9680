#include "platform/common/text_fit.h"

#include <algorithm>

namespace platform {

int fittedTextSize(std::string_view text, int pixelSize, bool bold, int boxW, int boxH,
                   TextMeasure& measure) {
    // Twice at most: glyph widths do not scale exactly with the size, so a second look catches
    // the last few pixels.
    int size = pixelSize;
    for (int pass = 0; pass < 2 && size > 1; ++pass) {
        int w = 0, lines = 0;
        std::size_t from = 0;
        while (from <= text.size()) {
            std::size_t to = text.find('\n', from);
            if (to == std::string_view::npos) to = text.size();
            std::string_view line = text.substr(from, to - from);
            if (!line.empty()) {
                int lw = measure.lineWidth(line, size, bold);
                if (lw < 0) return size;
                w = std::max(w, lw);
            }
            ++lines;
            from = to + 1;
        }
        int h = lines * measure.lineSkip(size, bold);
        double fit = 1.0;
        // A little air on either side, so a caption never touches the rim of its button.
        int roomW = boxW - boxW / 10;
        if (boxW > 0 && w > roomW) fit = std::min(fit, static_cast<double>(roomW) / w);
        // A single line may stand a little taller than its box (the font's line gap); only
        // several lines are made to fit its height.
        if (lines > 1 && boxH > 0 && h > boxH) fit = std::min(fit, static_cast<double>(boxH) / h);
        if (fit >= 1.0) break;
        size = std::max(1, static_cast<int>(size * fit));
    }
    return size;
}

}  // namespace platform
