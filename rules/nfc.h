#pragma once

#include <vector>

namespace rules {

// Normalization Form C: canonical decomposition, canonical order, then canonical composition,
// so that "é" typed as one code point or as e + U+0301 is the same name.
std::vector<char32_t> toNfc(const std::vector<char32_t>& text);

}  // namespace rules
