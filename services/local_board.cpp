#include "services/local_board.h"

#include <algorithm>
#include <charconv>
#include <ctime>

namespace core {

namespace {

constexpr std::string_view kSpanNames[kSpanCount] = {"today", "week", "all"};

std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

// Days since 1970-01-01 of a date of the Gregorian calendar.
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    y -= m <= 2;
    const std::int64_t era = floorDiv(y, 400);
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

template <class T>
bool parseNumber(std::string_view s, T& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}

}  // namespace

std::int64_t localDayOf(std::int64_t unixSeconds) {
    std::time_t t = static_cast<std::time_t>(unixSeconds);
    std::tm tm{};
    if (!localtime_r(&t, &tm)) return floorDiv(unixSeconds, 86400);
    return daysFromCivil(tm.tm_year + 1900, static_cast<unsigned>(tm.tm_mon + 1),
                         static_cast<unsigned>(tm.tm_mday));
}

std::int64_t weekOfDay(std::int64_t day) {
    // 1970-01-01 was a Thursday; Monday the 5th began the first whole week.
    return floorDiv(day + 3, 7);
}

bool LocalBoard::current(Span span, const BoardEntry& e, std::int64_t now,
                         const DayOf& dayOf) const {
    switch (span) {
        case Span::Today:
            return dayOf(e.setAt) == dayOf(now);
        case Span::Week:
            return weekOfDay(dayOf(e.setAt)) == weekOfDay(dayOf(now));
        case Span::AllTime:
        default:
            return true;
    }
}

std::vector<Span> LocalBoard::report(const std::string& player, std::int64_t score,
                                     std::int64_t now, const DayOf& dayOf) {
    std::vector<Span> changed;
    const BoardEntry fresh{score, now, lastOrder_ + 1};
    for (int s = 0; s < kSpanCount; ++s) {
        const Span span = static_cast<Span>(s);
        auto& entries = spans_[s];
        auto it = entries.find(player);
        const bool beats = it == entries.end() || !current(span, it->second, now, dayOf) ||
                           score > it->second.score;
        if (!beats) continue;
        entries.insert_or_assign(player, fresh);
        changed.push_back(span);
    }
    if (!changed.empty()) lastOrder_ = fresh.order;
    return changed;
}

std::vector<BoardRow> LocalBoard::rows(Span span, std::string_view me, std::int64_t now,
                                       const DayOf& dayOf) const {
    std::vector<BoardRow> out;
    for (const auto& [player, e] : spans_[static_cast<int>(span)])
        if (current(span, e, now, dayOf)) out.push_back({0, player, e, player == me, {}});
    std::sort(out.begin(), out.end(), [](const BoardRow& a, const BoardRow& b) {
        if (a.entry.score != b.entry.score) return a.entry.score > b.entry.score;
        if (a.entry.setAt != b.entry.setAt) return a.entry.setAt < b.entry.setAt;
        return a.entry.order < b.entry.order;
    });
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i].rank = static_cast<int>(i) + 1;
    return out;
}

void LocalBoard::restore(Span span, const std::string& player, const BoardEntry& e) {
    spans_[static_cast<int>(span)].insert_or_assign(player, e);
    lastOrder_ = std::max(lastOrder_, e.order);
}

const BoardEntry* LocalBoard::find(Span span, std::string_view player) const {
    const auto& entries = spans_[static_cast<int>(span)];
    auto it = entries.find(player);
    return it == entries.end() ? nullptr : &it->second;
}

bool LocalBoard::empty() const {
    for (const auto& s : spans_)
        if (!s.empty()) return false;
    return true;
}

void LocalBoard::continueOrderAfter(std::uint64_t order) {
    lastOrder_ = std::max(lastOrder_, order);
}

std::vector<BoardRow> visibleRows(const std::vector<BoardRow>& all, std::size_t top) {
    std::vector<BoardRow> out;
    std::size_t mine = all.size();
    for (std::size_t i = 0; i < all.size(); ++i)
        if (all[i].mine) mine = i;
    for (std::size_t i = 0; i < all.size() && i < top; ++i)
        out.push_back(all[i]);
    if (mine == all.size() || mine < top) return out;
    std::size_t from = mine >= 1 && mine - 1 > top ? mine - 1 : top;
    if (from > top) out.push_back(BoardRow{});  // the gap
    for (std::size_t i = from; i <= mine + 1 && i < all.size(); ++i)
        out.push_back(all[i]);
    return out;
}

std::string boardKey(std::string_view leaderboard, Span span, std::string_view player) {
    std::string key(leaderboard);
    key += '\t';
    key += kSpanNames[static_cast<int>(span)];
    key += '\t';
    key += player;
    return key;
}

std::optional<ParsedBoardKey> parseBoardKey(std::string_view key) {
    auto first = key.find('\t');
    if (first == std::string_view::npos) return std::nullopt;
    auto second = key.find('\t', first + 1);
    if (second == std::string_view::npos) return std::nullopt;
    std::string_view span = key.substr(first + 1, second - first - 1);
    for (int s = 0; s < kSpanCount; ++s)
        if (span == kSpanNames[s])
            return ParsedBoardKey{std::string(key.substr(0, first)), static_cast<Span>(s),
                                  std::string(key.substr(second + 1))};
    return std::nullopt;
}

std::string boardValue(const BoardEntry& e) {
    return std::to_string(e.score) + ' ' + std::to_string(e.setAt) + ' ' + std::to_string(e.order);
}

std::optional<BoardEntry> parseBoardValue(std::string_view text) {
    BoardEntry e;
    auto a = text.find(' ');
    if (a == std::string_view::npos) return std::nullopt;
    auto b = text.find(' ', a + 1);
    if (b == std::string_view::npos) return std::nullopt;
    if (!parseNumber(text.substr(0, a), e.score) ||
        !parseNumber(text.substr(a + 1, b - a - 1), e.setAt) ||
        !parseNumber(text.substr(b + 1), e.order))
        return std::nullopt;
    return e;
}

}  // namespace core
