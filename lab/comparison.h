#pragma once

#include <ostream>
#include <string>

#include "lab/summary.h"

namespace lab {

// The data folder the same seeds are played on again, from what --data names:
// - a data folder, as it is;
// - a stage table (a file like data/stages.json, an object with "stages"): the game's data with
//   that table in place of its own;
// - a scene file: the game's data with the scene of its name replaced (the day's scene,
//   InGame.json, when the game has no scene of that name).
// A table or a scene goes into OUT/compare/data, a copy of the game's data made of links. The
// stage table the folder then holds is read once here, so a broken one stops the run before
// any day, with its file, row and field (core::ConfigError); anything else wrong is a
// std::runtime_error.
std::string comparisonData(const std::string& given, const std::string& gameData,
                           const std::string& out);

// The same seeds played on two data sets: per stage and player the clear rates (for the
// endless mode the median score), their difference and whether it is beyond the noise.
void writeComparisonCsv(const Summary& base, const Summary& other, std::ostream& out);
void printComparison(const Summary& base, const Summary& other, std::ostream& out);

}  // namespace lab
