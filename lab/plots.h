#pragma once

#include <string>

#include "lab/summary.h"

namespace lab {

// The story stages' clear rates, a bar per player with its 95 % interval.
std::string clearRatePlot(const Summary& s);
// When story days are lost: per player, the share of its lost days by the clock's hour.
std::string lossHourPlot(const Summary& s);
// The endless mode's scores per player: the middle 80 % as a bar, the median marked.
std::string endlessScorePlot(const Summary& s);

}  // namespace lab
