#include "core/number_text.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace core {

namespace {

std::string printed(const char* format, double v) {
    char buf[32];
    const int n = std::snprintf(buf, sizeof buf, format, v);
    return std::string(buf, n > 0 ? static_cast<std::size_t>(n) : 0);
}

}  // namespace

std::string shortNumber(double v) {
    return printed("%g", v);
}

std::string exactNumber(double v) {
    return printed("%.17g", v);
}

std::optional<double> parseDecimal(std::string_view text) {
    std::size_t at = 0;
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])))
        ++at;
    const std::string number(text.substr(at));
    if (number.empty()) return std::nullopt;
    for (char c : number) {
        const bool decimal = std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == 'e' ||
                             c == 'E' || c == '+' || c == '-';
        if (!decimal) return std::nullopt;
    }
    errno = 0;
    char* end = nullptr;
    const double d = std::strtod(number.c_str(), &end);
    if (end != number.c_str() + number.size()) return std::nullopt;
    // Too large for a double; a number too small for one is taken as the nearest.
    if (errno == ERANGE && std::isinf(d)) return std::nullopt;
    if (!std::isfinite(d)) return std::nullopt;
    return d;
}

}  // namespace core
