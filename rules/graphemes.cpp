#include "rules/graphemes.h"

#include "rules/unicode_properties.h"

namespace rules {

namespace {

using unicode::GraphemeBreak;
using GB = GraphemeBreak;

bool isControl(GB b) {
    return b == GB::Control || b == GB::CR || b == GB::LF;
}

}  // namespace

std::vector<std::size_t> graphemeStarts(const std::vector<char32_t>& text) {
    std::vector<std::size_t> starts;
    if (text.empty()) return starts;
    starts.push_back(0);
    GB prev = unicode::graphemeBreak(text[0]);
    // An extended pictographic followed only by Extend so far (a ZWJ after it may join).
    bool pictographicRun = unicode::isExtendedPictographic(text[0]);
    // Within the run, the last character was the ZWJ that joins the next pictographic.
    bool afterJoiner = false;
    int regionalRun = prev == GB::RegionalIndicator ? 1 : 0;
    for (std::size_t i = 1; i < text.size(); ++i) {
        const GB cur = unicode::graphemeBreak(text[i]);
        const bool pictographic = unicode::isExtendedPictographic(text[i]);
        bool join;
        if (prev == GB::CR && cur == GB::LF)
            join = true;
        else if (isControl(prev) || isControl(cur))
            join = false;
        else if (prev == GB::L && (cur == GB::L || cur == GB::V || cur == GB::LV || cur == GB::LVT))
            join = true;
        else if ((prev == GB::LV || prev == GB::V) && (cur == GB::V || cur == GB::T))
            join = true;
        else if ((prev == GB::LVT || prev == GB::T) && cur == GB::T)
            join = true;
        else if (cur == GB::Extend || cur == GB::ZWJ || cur == GB::SpacingMark)
            join = true;
        else if (prev == GB::Prepend)
            join = true;
        else if (afterJoiner && pictographic)
            join = true;
        else if (prev == GB::RegionalIndicator && cur == GB::RegionalIndicator)
            join = regionalRun % 2 == 1;
        else
            join = false;
        if (!join) starts.push_back(i);

        // The state the next character's rule reads.
        afterJoiner = pictographicRun && cur == GB::ZWJ;
        if (pictographic)
            pictographicRun = true;
        else if (cur != GB::Extend)
            pictographicRun = false;
        regionalRun = cur == GB::RegionalIndicator ? regionalRun + 1 : 0;
        prev = cur;
    }
    return starts;
}

}  // namespace rules
