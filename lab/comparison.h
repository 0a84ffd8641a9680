#pragma once

#include <ostream>

#include "lab/summary.h"

namespace lab {

// The same seeds played on two data sets: per stage and player the clear rates (for the
// endless mode the median score), their difference and whether it is beyond the noise.
void writeComparisonCsv(const Summary& base, const Summary& other, std::ostream& out);
void printComparison(const Summary& base, const Summary& other, std::ostream& out);

}  // namespace lab
