#include "platform/common/text_fit.h"

#include <algorithm>
#include <cmath>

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

int wrappedTextSize(std::string_view text, int pixelSize, bool bold, int wrapW, int boxH,
                    TextMeasure& measure) {
    // Wrapped text grows in lines as it shrinks in width, so each pass scales by the root of
    // the height it overshoots by; a few passes settle it.
    int size = pixelSize;
    for (int pass = 0; pass < 4 && size > 1; ++pass) {
        int h = measure.wrappedHeight(text, size, bold, wrapW);
        if (h < 0 || boxH <= 0 || h <= boxH) break;
        double fit = std::sqrt(static_cast<double>(boxH) / h);
        size = std::max(1, std::min(size - 1, static_cast<int>(size * fit)));
    }
    return size;
}

int wrapWidth(bool wrap, int boxW) {
    return wrap && boxW > 0 ? boxW - boxW / 10 : 0;
}

int labelTextSize(std::string_view text, bool wrap, int pixelSize, bool bold, int boxW, int boxH,
                  TextMeasure& measure) {
    int wrapW = wrapWidth(wrap, boxW);
    return wrapW > 0 ? wrappedTextSize(text, pixelSize, bold, wrapW, boxH, measure)
                     : fittedTextSize(text, pixelSize, bold, boxW, boxH, measure);
}

namespace {

// Bytes of the UTF-8 character that starts at s[i].
std::size_t charLength(std::string_view s, std::size_t i) {
    auto c = static_cast<unsigned char>(s[i]);
    std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
    return std::min(n, s.size() - i);
}

// Breaks one paragraph (no "\n") into lines of at most wrapW pixels.
void wrapParagraph(std::string_view p, int size, bool bold, int wrapW, TextMeasure& measure,
                   std::vector<std::string>& lines) {
    std::string line;
    std::size_t i = 0;
    while (i < p.size()) {
        std::size_t end = p.find(' ', i);
        if (end == std::string_view::npos) end = p.size();
        std::string_view word = p.substr(i, end - i);
        std::string tried = line.empty() ? std::string(word) : line + " " + std::string(word);
        if (line.empty() || measure.lineWidth(tried, size, bold) <= wrapW) {
            line = std::move(tried);
        } else {
            lines.push_back(line);
            line = std::string(word);
        }
        // A word wider than a whole line goes over as many lines as it needs.
        while (measure.lineWidth(line, size, bold) > wrapW) {
            std::size_t cut = 0;
            while (cut < line.size()) {
                std::size_t next = cut + charLength(line, cut);
                if (cut > 0 &&
                    measure.lineWidth(std::string_view(line).substr(0, next), size, bold) > wrapW)
                    break;
                cut = next;
            }
            if (cut >= line.size()) break;
            lines.push_back(line.substr(0, cut));
            line.erase(0, cut);
        }
        i = end + 1;
    }
    lines.push_back(line);
}

}  // namespace

std::vector<std::string> wrapLines(std::string_view text, int pixelSize, bool bold, int wrapW,
                                   TextMeasure& measure) {
    std::vector<std::string> lines;
    std::size_t from = 0;
    while (from <= text.size()) {
        std::size_t to = text.find('\n', from);
        if (to == std::string_view::npos) to = text.size();
        std::string_view p = text.substr(from, to - from);
        if (wrapW > 0)
            wrapParagraph(p, pixelSize, bold, wrapW, measure, lines);
        else
            lines.emplace_back(p);
        from = to + 1;
    }
    return lines;
}

}  // namespace platform
