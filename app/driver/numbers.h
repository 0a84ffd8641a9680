#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace app {

// Strict readers for numbers typed by people: the whole text must be the number, in plain
// decimal ("-12", "0.25", "1e-3"); no hex, no "inf" or "nan", no trailing junk.
std::optional<std::int64_t> parseInteger(std::string_view text);
std::optional<double> parseDecimal(std::string_view text);

}  // namespace app
