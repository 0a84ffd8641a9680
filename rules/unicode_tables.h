#pragma once

#include <cstddef>

// The raw tables made by tools/gen_unicode_tables.py; rules/unicode_properties.h reads them.
namespace rules::unicode {

struct CodeRange {
    char32_t first, last;
};
struct ValuedRange {
    char32_t first, last;
    int value;
};
struct Decomposition {
    char32_t code, first, second;
};
struct Composition {
    char32_t first, second, composite;
};

template <class T>
struct Table {
    const T* data;
    std::size_t size;
    const T* begin() const { return data; }
    const T* end() const { return data + size; }
};

// Sorted by code point, ranges never overlap.
Table<CodeRange> whiteSpaceTable();
Table<CodeRange> refusedTable();
Table<CodeRange> pictographicTable();
Table<ValuedRange> combiningClassTable();
// Values are those of GraphemeBreak in rules/unicode_properties.h.
Table<ValuedRange> graphemeBreakTable();
Table<Decomposition> decompositionTable();
Table<Composition> compositionTable();

}  // namespace rules::unicode
