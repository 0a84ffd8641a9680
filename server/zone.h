#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace server {

// The time zone the leaderboard's days and weeks are counted in: a fixed offset from UTC, as
// "UTC", "UTC+09:00" or "UTC-05:30". A fixed offset keeps every instance of the service and
// every store agreeing on where a day begins, with no time zone database to keep in step.
class Zone {
  public:
    // nullopt for any other text.
    static std::optional<Zone> parse(std::string_view text);

    // "UTC" or "UTC+09:00": shown in the answers.
    const std::string& name() const { return name_; }
    int offsetSeconds() const { return offset_; }

    // Unix second at which the day holding t begins, in this zone.
    std::int64_t dayStart(std::int64_t t) const;
    // Unix second at which the week holding t begins: the Monday's midnight, in this zone.
    std::int64_t weekStart(std::int64_t t) const;

  private:
    Zone(int offset, std::string name) : offset_(offset), name_(std::move(name)) {}
    int offset_;
    std::string name_;
};

}  // namespace server
