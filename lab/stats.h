#pragma once

#include <vector>

namespace lab {

struct Interval {
    double low = 0, high = 0;
};

// The 95 % Wilson score interval of a rate of k successes in n trials ({0, 1} when n is 0):
// unlike the plain normal one it stays inside [0, 1] and means something at 0 of 12.
Interval wilson(long k, long n);

// Two rates compared: the difference b − a, the pooled two-proportion z statistic and its
// two-sided p-value. A p-value below 0.05 is called beyond the noise.
struct RateDifference {
    double difference = 0, z = 0, p = 1;
    bool beyondNoise() const { return p < 0.05; }
};
RateDifference compareRates(long ka, long na, long kb, long nb);

// Two sets of scores compared by their means: the difference b − a, Welch's z (the normal
// approximation, sound for the hundreds of days a comparison plays) and its two-sided p-value.
struct MeanDifference {
    double meanA = 0, meanB = 0, difference = 0, z = 0, p = 1;
    bool beyondNoise() const { return p < 0.05; }
};
MeanDifference compareMeans(const std::vector<long long>& a, const std::vector<long long>& b);

}  // namespace lab
