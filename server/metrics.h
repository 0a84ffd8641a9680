#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

namespace server {

// What /metrics shows in the Prometheus text format: requests by route and status, their
// latency as a histogram per route, and the store's failures.
class Metrics {
  public:
    void request(const std::string& route, int status, double seconds);
    void storeError() { storeErrors_.fetch_add(1, std::memory_order_relaxed); }
    std::string text() const;

  private:
    static constexpr std::array<double, 12> kBounds = {0.0005, 0.001, 0.0025, 0.005, 0.01, 0.025,
                                                       0.05,   0.1,   0.25,   0.5,   1,    2.5};
    struct Latency {
        std::array<std::uint64_t, kBounds.size()> buckets{};
        std::uint64_t count = 0;
        double sum = 0;
    };
    mutable std::mutex mutex_;
    std::map<std::pair<std::string, int>, std::uint64_t> requests_;
    std::map<std::string, Latency> latency_;
    std::atomic<std::uint64_t> storeErrors_{0};
};

}  // namespace server
