#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace server {

// Lower-case hex of n random bytes from the kernel's generator (getrandom). Throws when the
// kernel cannot give them: a token is never made from a weaker source.
std::string randomHex(std::size_t bytes);

// Lower-case hex of the SHA-256 digest of the text.
std::string sha256Hex(std::string_view text);

// Equal texts, in a time that depends only on their lengths.
bool constantTimeEqual(std::string_view a, std::string_view b);

// True for exactly n lower- or upper-case hex digits.
bool isHex(std::string_view text, std::size_t n);

}  // namespace server
