#pragma once

#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace server {

// So many requests a minute per key (an address, a player), as a bucket that refills evenly:
// a burst of a minute's worth is allowed, then one request per 60/N seconds. Each instance
// counts its own callers; behind a balancer the limit holds per instance.
class RateLimiter {
  public:
    using Clock = std::chrono::steady_clock;
    explicit RateLimiter(int perMinute) : perMinute_(perMinute) {}

    // nullopt when the request may go ahead (and it is counted); otherwise the whole seconds
    // until it would.
    std::optional<int> take(const std::string& key, Clock::time_point now = Clock::now());

  private:
    struct Bucket {
        double tokens;
        Clock::time_point at;
    };
    int perMinute_;
    std::mutex mutex_;
    std::unordered_map<std::string, Bucket> buckets_;
};

}  // namespace server
