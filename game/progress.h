#pragma once

namespace game {

// The percent reported for a count achievement: whole multiples of the divisor only, so the
// 34th of 35 meals still reports 0 and the 70th reports 200. A divisor that is not positive
// (a tuning mistake) reports 0 rather than dividing by zero.
inline double countProgress(int count, int divisor) {
    if (divisor <= 0) return 0.0;
    return static_cast<double>(count / divisor) * 100.0;
}

}  // namespace game
