#include "lab/stats.h"

#include <cmath>

namespace lab {

namespace {
constexpr double kZ95 = 1.959963984540054;
}

Interval wilson(long k, long n) {
    if (n <= 0) return {0, 1};
    const double nn = static_cast<double>(n);
    const double p = static_cast<double>(k) / nn;
    const double z2 = kZ95 * kZ95;
    const double centre = (p + z2 / (2 * nn)) / (1 + z2 / nn);
    const double half = kZ95 * std::sqrt(p * (1 - p) / nn + z2 / (4 * nn * nn)) / (1 + z2 / nn);
    Interval i{centre - half, centre + half};
    if (i.low < 0) i.low = 0;
    if (i.high > 1) i.high = 1;
    return i;
}

RateDifference compareRates(long ka, long na, long kb, long nb) {
    RateDifference d;
    if (na <= 0 || nb <= 0) return d;
    const double pa = static_cast<double>(ka) / static_cast<double>(na);
    const double pb = static_cast<double>(kb) / static_cast<double>(nb);
    d.difference = pb - pa;
    const double pooled = static_cast<double>(ka + kb) / static_cast<double>(na + nb);
    const double se = std::sqrt(pooled * (1 - pooled) *
                                (1.0 / static_cast<double>(na) + 1.0 / static_cast<double>(nb)));
    // Both all cleared or all lost: no spread, no difference to find.
    if (se <= 0) return d;
    d.z = d.difference / se;
    d.p = std::erfc(std::fabs(d.z) / std::sqrt(2.0));
    return d;
}

namespace {

struct Moments {
    double mean = 0, variance = 0, n = 0;
};

Moments moments(const std::vector<long long>& v) {
    Moments m;
    m.n = static_cast<double>(v.size());
    if (v.empty()) return m;
    for (long long x : v)
        m.mean += static_cast<double>(x);
    m.mean /= m.n;
    if (v.size() < 2) return m;
    for (long long x : v)
        m.variance += (static_cast<double>(x) - m.mean) * (static_cast<double>(x) - m.mean);
    m.variance /= m.n - 1;
    return m;
}

}  // namespace

MeanDifference compareMeans(const std::vector<long long>& a, const std::vector<long long>& b) {
    MeanDifference d;
    const Moments ma = moments(a), mb = moments(b);
    d.meanA = ma.mean;
    d.meanB = mb.mean;
    if (a.size() < 2 || b.size() < 2) return d;
    d.difference = mb.mean - ma.mean;
    const double se = std::sqrt(ma.variance / ma.n + mb.variance / mb.n);
    if (se <= 0) return d;
    d.z = d.difference / se;
    d.p = std::erfc(std::fabs(d.z) / std::sqrt(2.0));
    return d;
}

}  // namespace lab
