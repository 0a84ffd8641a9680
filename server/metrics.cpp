#include "server/metrics.h"

#include <sstream>

namespace server {

void Metrics::request(const std::string& route, int status, double seconds) {
    std::lock_guard<std::mutex> lock(mutex_);
    ++requests_[{route, status}];
    Latency& l = latency_[route];
    for (std::size_t i = 0; i < kBounds.size(); ++i) {
        if (seconds <= kBounds[i]) ++l.buckets[i];
    }
    ++l.count;
    l.sum += seconds;
}

std::string Metrics::text() const {
    std::ostringstream out;
    std::lock_guard<std::mutex> lock(mutex_);
    out << "# HELP studyroom_requests_total Requests answered, by route and status.\n"
           "# TYPE studyroom_requests_total counter\n";
    for (const auto& [key, n] : requests_) {
        out << "studyroom_requests_total{route=\"" << key.first << "\",status=\"" << key.second
            << "\"} " << n << "\n";
    }
    out << "# HELP studyroom_request_seconds Time to answer a request, by route.\n"
           "# TYPE studyroom_request_seconds histogram\n";
    for (const auto& [route, l] : latency_) {
        for (std::size_t i = 0; i < kBounds.size(); ++i) {
            out << "studyroom_request_seconds_bucket{route=\"" << route << "\",le=\"" << kBounds[i]
                << "\"} " << l.buckets[i] << "\n";
        }
        out << "studyroom_request_seconds_bucket{route=\"" << route << "\",le=\"+Inf\"} " << l.count
            << "\n";
        out << "studyroom_request_seconds_sum{route=\"" << route << "\"} " << l.sum << "\n";
        out << "studyroom_request_seconds_count{route=\"" << route << "\"} " << l.count << "\n";
    }
    out << "# HELP studyroom_store_errors_total Store failures met while answering.\n"
           "# TYPE studyroom_store_errors_total counter\n"
           "studyroom_store_errors_total "
        << storeErrors_.load() << "\n";
    return out.str();
}

}  // namespace server
