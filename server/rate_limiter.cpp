#include "server/rate_limiter.h"

#include <cmath>

namespace server {

namespace {
// Past this many callers, the full buckets (callers quiet for a minute) are forgotten.
constexpr std::size_t kRemembered = 100000;
}  // namespace

std::optional<int> RateLimiter::take(const std::string& key, Clock::time_point now) {
    if (perMinute_ <= 0) return std::nullopt;
    const double capacity = perMinute_;
    const double perSecond = perMinute_ / 60.0;
    std::lock_guard<std::mutex> lock(mutex_);
    if (buckets_.size() > kRemembered) {
        for (auto it = buckets_.begin(); it != buckets_.end();) {
            double seconds = std::chrono::duration<double>(now - it->second.at).count();
            it = it->second.tokens + seconds * perSecond >= capacity ? buckets_.erase(it)
                                                                     : std::next(it);
        }
    }
    auto [it, fresh] = buckets_.try_emplace(key, Bucket{capacity, now});
    Bucket& b = it->second;
    if (!fresh) {
        double seconds = std::chrono::duration<double>(now - b.at).count();
        b.tokens = std::min(capacity, b.tokens + seconds * perSecond);
        b.at = now;
    }
    if (b.tokens >= 1.0) {
        b.tokens -= 1.0;
        return std::nullopt;
    }
    return static_cast<int>(std::ceil((1.0 - b.tokens) / perSecond));
}

}  // namespace server
