#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace core {

// Numbers as text through the C library (the stream library's locale machinery would cost the
// browser's module far more than these few lines). Always the "C" locale's digits and point.

// Six significant digits, the shortest form ("0.5", "1e+06"): as a default stream writes it.
std::string shortNumber(double v);

// Seventeen significant digits: reads back as the very same double.
std::string exactNumber(double v);

// A decimal number and nothing else ("-1.5e3"; leading white space allowed, as a stream
// skips it): no hexadecimal, no "inf" or "nan", nothing after it, nothing out of range.
std::optional<double> parseDecimal(std::string_view text);

}  // namespace core
