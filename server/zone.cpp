/*
 * Reads a fixed UTC offset and finds day and week starts by shifting a Unix time to local seconds,
 * rounding down to whole days and shifting back.
 */
#include "server/zone.h"

namespace server {

namespace {

constexpr std::int64_t kDay = 86400;
constexpr int kLargestOffset = 14 * 3600;  // UTC+14:00, the furthest zone in use

// C++ division rounds toward zero, but times before 1970 must round down: -1 / 86400 is 0, while
// the day wanted is -1.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

bool twoDigits(std::string_view s, int& out) {
    if (s.size() != 2 || s[0] < '0' || s[0] > '9' || s[1] < '0' || s[1] > '9') return false;
    out = (s[0] - '0') * 10 + (s[1] - '0');
    return true;
}

}  // namespace

std::optional<Zone> Zone::parse(std::string_view text) {
    if (text == "UTC" || text == "UTC+00:00" || text == "UTC-00:00") return Zone(0, "UTC");
    // UTC±HH:MM
    if (text.size() != 9 || text.substr(0, 3) != "UTC" || (text[3] != '+' && text[3] != '-') ||
        text[6] != ':') {
        return std::nullopt;
    }
    int hours = 0, minutes = 0;
    if (!twoDigits(text.substr(4, 2), hours) || !twoDigits(text.substr(7, 2), minutes) ||
        minutes >= 60) {
        return std::nullopt;
    }
    int offset = hours * 3600 + minutes * 60;
    // Tested before the sign is applied, so the limit holds both ways.
    if (offset > kLargestOffset) return std::nullopt;
    if (text[3] == '-') offset = -offset;
    return Zone(offset, std::string(text));
}

std::int64_t Zone::dayStart(std::int64_t t) const {
    // At UTC+09:00, t = 60000 gives local 92400, day 1, and so 86400 - 32400 = 54000.
    return floorDiv(t + offset_, kDay) * kDay - offset_;
}

std::int64_t Zone::weekStart(std::int64_t t) const {
    std::int64_t day = floorDiv(t + offset_, kDay);
    // 1970-01-01 was a Thursday: day 0 is three days after a Monday.
    std::int64_t sinceMonday = ((day + 3) % 7 + 7) % 7;
    return (day - sinceMonday) * kDay - offset_;
}

}  // namespace server
