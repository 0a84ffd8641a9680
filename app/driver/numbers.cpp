#include "app/driver/numbers.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>

namespace app {

namespace {

bool isDigit(char c) {
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

// Sign, digits, an optional fraction and an optional exponent; at least one digit before the
// exponent.
bool looksDecimal(std::string_view t, bool allowFraction) {
    std::size_t i = 0;
    if (i < t.size() && (t[i] == '-' || t[i] == '+')) ++i;
    std::size_t digits = 0;
    while (i < t.size() && isDigit(t[i]))
        ++i, ++digits;
    if (allowFraction && i < t.size() && t[i] == '.') {
        ++i;
        while (i < t.size() && isDigit(t[i]))
            ++i, ++digits;
    }
    if (digits == 0) return false;
    if (allowFraction && i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < t.size() && (t[i] == '-' || t[i] == '+')) ++i;
        std::size_t exp = 0;
        while (i < t.size() && isDigit(t[i]))
            ++i, ++exp;
        if (exp == 0) return false;
    }
    return i == t.size();
}

}  // namespace

std::optional<std::int64_t> parseInteger(std::string_view text) {
    if (!looksDecimal(text, false)) return std::nullopt;
    std::string s(text);
    errno = 0;
    long long v = std::strtoll(s.c_str(), nullptr, 10);
    if (errno == ERANGE) return std::nullopt;
    return static_cast<std::int64_t>(v);
}

std::optional<double> parseDecimal(std::string_view text) {
    if (!looksDecimal(text, true)) return std::nullopt;
    std::string s(text);
    errno = 0;
    double v = std::strtod(s.c_str(), nullptr);
    if (errno == ERANGE || !std::isfinite(v)) return std::nullopt;
    return v;
}

}  // namespace app
