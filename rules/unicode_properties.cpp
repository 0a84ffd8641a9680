#include "rules/unicode_properties.h"

#include <algorithm>

#include "rules/unicode_tables.h"

namespace rules::unicode {

namespace {

template <class Range>
const Range* rangeOf(Table<Range> table, char32_t c) {
    auto it = std::upper_bound(table.begin(), table.end(), c,
                               [](char32_t v, const Range& r) { return v < r.first; });
    if (it == table.begin()) return nullptr;
    --it;
    return c <= it->last ? &*it : nullptr;
}

}  // namespace

bool isWhiteSpace(char32_t c) {
    return rangeOf(whiteSpaceTable(), c) != nullptr;
}

bool isControlOrFormat(char32_t c) {
    return rangeOf(refusedTable(), c) != nullptr;
}

bool isExtendedPictographic(char32_t c) {
    return rangeOf(pictographicTable(), c) != nullptr;
}

int combiningClass(char32_t c) {
    const ValuedRange* r = rangeOf(combiningClassTable(), c);
    return r ? r->value : 0;
}

GraphemeBreak graphemeBreak(char32_t c) {
    const ValuedRange* r = rangeOf(graphemeBreakTable(), c);
    return r ? static_cast<GraphemeBreak>(r->value) : GraphemeBreak::Other;
}

bool decompose(char32_t c, char32_t& first, char32_t& second) {
    const auto table = decompositionTable();
    auto it = std::lower_bound(table.begin(), table.end(), c,
                               [](const Decomposition& d, char32_t v) { return d.code < v; });
    if (it == table.end() || it->code != c) return false;
    first = it->first;
    second = it->second;
    return true;
}

char32_t compose(char32_t first, char32_t second) {
    const auto table = compositionTable();
    auto it =
        std::lower_bound(table.begin(), table.end(), Composition{first, second, 0},
                         [](const Composition& a, const Composition& b) {
                             return a.first != b.first ? a.first < b.first : a.second < b.second;
                         });
    if (it == table.end() || it->first != first || it->second != second) return 0;
    return it->composite;
}

}  // namespace rules::unicode
