#pragma once

#include <cstdint>
#include <limits>

namespace core {

// Counts and clock fields that a scene or a driver script may set to anything: stepping them
// stops at the limits of a 32-bit int instead of overflowing.
constexpr std::int32_t clampToInt32(std::int64_t v) {
    constexpr std::int64_t lo = std::numeric_limits<std::int32_t>::min();
    constexpr std::int64_t hi = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(v < lo ? lo : (v > hi ? hi : v));
}

constexpr std::int32_t saturatingAdd(std::int32_t a, std::int32_t b) {
    return clampToInt32(static_cast<std::int64_t>(a) + b);
}

}  // namespace core
