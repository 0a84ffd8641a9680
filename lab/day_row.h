#pragma once

#include <optional>
#include <string>
#include <vector>

#include "lab/day.h"

namespace lab {

// One day as a line of days.csv, and back. Reals are written with four decimals, so the same
// day always gives the same bytes.
std::string daysHeader();
std::string dayRow(const DayResult& r);

// A line of days.csv read back: the fields the summary is made of.
struct DayRow {
    int stage = 0;
    std::string policy;
    std::uint64_t seed = 0;
    std::string outcome, cause, clock;
    std::optional<long long> score;
};
// nullopt for a line that is not a day's.
std::optional<DayRow> parseDayRow(const std::string& line);

// The hour on the clock's face ("17 : 40" gives 17; the endless clock's minutes); nullopt when
// the face shows no number.
std::optional<int> clockHour(const std::string& face);

}  // namespace lab
