#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace core {

// The three time spans a leaderboard is shown for.
enum class Span { Today = 0, Week = 1, AllTime = 2 };
inline constexpr int kSpanCount = 3;

// The local calendar: the day number (days since 1970-01-01) of a moment in Unix seconds.
using DayOf = std::function<std::int64_t(std::int64_t unixSeconds)>;
// The device's own time zone.
std::int64_t localDayOf(std::int64_t unixSeconds);
// Weeks begin on Monday.
std::int64_t weekOfDay(std::int64_t day);

// One player's best in one span.
struct BoardEntry {
    std::int64_t score = 0;
    std::int64_t setAt = 0;   // Unix seconds; 0 when not known (a record older than the spans)
    std::uint64_t order = 0;  // reports in the order they arrived, for ties within a second
};

struct BoardRow {
    int rank = 0;
    std::string player;
    BoardEntry entry;
    bool mine = false;
    // Where the service keeps the day this score was verified by ("/v1/replays/12"); empty
    // when it has none (the device's own rows never have one).
    std::string replay;
};

// One leaderboard of the local service: each named player of this device with a best per span.
// A report counts for every span whose best it beats; a day's or a week's best lapses when the
// day or week is over.
class LocalBoard {
  public:
    // Returns the spans whose entry changed.
    std::vector<Span> report(const std::string& player, std::int64_t score, std::int64_t now,
                             const DayOf& dayOf);
    // Every current entry of a span, best first; equal scores in the order they were reached.
    std::vector<BoardRow> rows(Span span, std::string_view me, std::int64_t now,
                               const DayOf& dayOf) const;
    // Stored records.
    void restore(Span span, const std::string& player, const BoardEntry& e);
    const BoardEntry* find(Span span, std::string_view player) const;
    bool empty() const;
    std::uint64_t lastOrder() const { return lastOrder_; }
    void continueOrderAfter(std::uint64_t order);

  private:
    bool current(Span span, const BoardEntry& e, std::int64_t now, const DayOf& dayOf) const;
    std::map<std::string, BoardEntry, std::less<>> spans_[kSpanCount];
    std::uint64_t lastOrder_ = 0;
};

// The rows a display shows: the first `top` rows and, if the player is further down, the rows
// from one above to one below the player's. A gap between the two is marked by rank 0.
std::vector<BoardRow> visibleRows(const std::vector<BoardRow>& all, std::size_t top);

// Storage form of one record: key "LEADERBOARD\tSPAN\tPLAYER", text "SCORE SETAT ORDER".
std::string boardKey(std::string_view leaderboard, Span span, std::string_view player);
struct ParsedBoardKey {
    std::string leaderboard;
    Span span;
    std::string player;
};
std::optional<ParsedBoardKey> parseBoardKey(std::string_view key);
std::string boardValue(const BoardEntry& e);
std::optional<BoardEntry> parseBoardValue(std::string_view text);

}  // namespace core
