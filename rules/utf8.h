#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rules {

// The code points of well-formed UTF-8; nothing when the text is not (a stray continuation
// byte, a cut sequence, an overlong form, a surrogate, a value past U+10FFFF).
std::optional<std::vector<char32_t>> decodeUtf8(std::string_view text);
std::string encodeUtf8(const std::vector<char32_t>& codePoints);
void appendUtf8(std::string& out, char32_t c);

}  // namespace rules
