#include "core/random.h"

namespace core {

void Random::reseed(std::uint64_t seed) {
    state_ = 0;
    inc_ = (seed << 1u) | 1u;
    next();
    state_ += seed ^ 0x9e3779b97f4a7c15ull;
    next();
}

std::uint32_t Random::next() {
    std::uint64_t old = state_;
    state_ = old * 6364136223846793005ull + inc_;
    auto xorshifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
    auto rot = static_cast<std::uint32_t>(old >> 59u);
    return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

int Random::range(int a, int b) {
    if (b <= a) return a;
    auto span = static_cast<std::uint32_t>(static_cast<std::int64_t>(b) - a);
    // Rejection keeps every value equally likely.
    std::uint32_t limit = static_cast<std::uint32_t>(-span) % span;
    std::uint32_t r;
    do {
        r = next();
    } while (r < limit);
    return static_cast<int>(static_cast<std::int64_t>(a) + r % span);
}

float Random::range(float a, float b) {
    return realFromBits(next(), a, b);
}

float Random::realFromBits(std::uint32_t bits, float a, float b) {
    double u = static_cast<double>(bits) / 4294967295.0;  // 0 and 1 both possible
    auto v = static_cast<float>(static_cast<double>(a) + (static_cast<double>(b) - a) * u);
    float lo = a < b ? a : b, hi = a < b ? b : a;
    return v < lo ? lo : (v > hi ? hi : v);
}

}  // namespace core
