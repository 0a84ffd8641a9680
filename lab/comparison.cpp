#include "lab/comparison.h"

#include <cstdio>

#include "rules/stage_numbers.h"

namespace lab {

namespace {

std::string fixed(double v, int decimals) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

}  // namespace

void writeComparisonCsv(const Summary& base, const Summary& other, std::ostream& out) {
    out << "stage,policy,days,cleared_base,cleared_other,clear_rate_base,clear_rate_other,"
           "difference,z,p,beyond_noise,score_mean_base,score_mean_other,score_difference,"
           "score_p,score_beyond_noise\n";
    for (const Group& a : base.groups) {
        const Group& b = other.at(a.stage, a.policy);
        const RateDifference d = compareRates(a.cleared, a.days, b.cleared, b.days);
        out << a.stage << ',' << a.policy << ',' << a.days << ',' << a.cleared << ',' << b.cleared
            << ',' << fixed(a.clearRate(), 4) << ',' << fixed(b.clearRate(), 4) << ','
            << fixed(d.difference, 4) << ',' << fixed(d.z, 3) << ',' << fixed(d.p, 4) << ','
            << (d.beyondNoise() ? "yes" : "no");
        // The endless mode is never cleared: its scores are what a change moves.
        if (a.stage == rules::kEndlessStage) {
            const MeanDifference m = compareMeans(a.scores, b.scores);
            out << ',' << fixed(m.meanA, 1) << ',' << fixed(m.meanB, 1) << ','
                << fixed(m.difference, 1) << ',' << fixed(m.p, 4) << ','
                << (m.beyondNoise() ? "yes" : "no");
        } else {
            out << ",,,,,";
        }
        out << '\n';
    }
}

void printComparison(const Summary& base, const Summary& other, std::ostream& out) {
    out << "the other data against this game's, the same seeds (* beyond the noise, p < 0.05)\n";
    for (const Group& a : base.groups) {
        const Group& b = other.at(a.stage, a.policy);
        if (a.stage == rules::kEndlessStage) {
            const MeanDifference m = compareMeans(a.scores, b.scores);
            char buf[160];
            std::snprintf(
                buf, sizeof buf, "endless  %-8s %5.0f s -> %5.0f s  %+6.0f s      p=%.3f%s\n",
                a.policy.c_str(), m.meanA, m.meanB, m.difference, m.p, m.beyondNoise() ? " *" : "");
            out << buf;
            continue;
        }
        const RateDifference d = compareRates(a.cleared, a.days, b.cleared, b.days);
        char buf[160];
        std::snprintf(buf, sizeof buf,
                      "stage %-2d %-8s %5.1f%% -> %5.1f%%  %+6.1f points  p=%.3f%s\n", a.stage,
                      a.policy.c_str(), 100 * a.clearRate(), 100 * b.clearRate(),
                      100 * d.difference, d.p, d.beyondNoise() ? " *" : "");
        out << buf;
    }
}

}  // namespace lab
