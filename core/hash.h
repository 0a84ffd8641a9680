#pragma once

#include <cstdint>
#include <string_view>

namespace core {

// FNV-1a: names that the game uses every frame (animation flags) are hashed at compile time,
// so a steady frame never compares strings.
constexpr std::uint64_t hashName(std::string_view s) {
    std::uint64_t h = 1469598103934665603ull;
    for (char c : s) {
        h ^= static_cast<unsigned char>(c);
        h *= 1099511628211ull;
    }
    return h;
}

}  // namespace core
