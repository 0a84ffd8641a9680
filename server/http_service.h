#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include <httplib.h>

#include "server/api.h"
#include "server/metrics.h"
#include "server/rate_limiter.h"
#include "server/site.h"
#include "server/worker_queue.h"

namespace server {

// The service on the network: routes requests to the API or the page's files, turns refusals
// into JSON errors, applies the limits, logs one line per request and keeps the metrics.
class HttpService {
  public:
    HttpService(Api& api, const ServerOptions& options);

    // Binds HOST:PORT; returns the port (the picked one for port 0), or -1.
    int bind();
    // Serves until stop(); the requests under way are finished before it returns.
    bool run();
    void stop() { http_.stop(); }
    // True once run() accepts connections: a stop() sooner would be lost.
    bool running() const { return http_.is_running(); }

  private:
    struct Route {
        std::string method;
        std::vector<std::string> pattern;  // "*" stands for one variable segment
        std::string name;
        void (Api::*handler)(Call&);
    };
    const Route* routeOf(const std::string& method, const std::string& path,
                         std::vector<std::string>& params) const;
    std::string routeName(const httplib::Request& req) const;
    std::string callerAddress(const httplib::Request& req) const;
    void dispatch(const httplib::Request& req, httplib::Response& res);
    httplib::Server::HandlerResponse beforeRouting(const httplib::Request& req,
                                                   httplib::Response& res);
    void log(const httplib::Request& req, const httplib::Response& res);

    Api& api_;
    const ServerOptions options_;
    httplib::Server http_;
    std::vector<Route> routes_;
    std::optional<Site> site_;
    Metrics metrics_;
    RateLimiter perAddress_;
    WorkerQueue* queue_ = nullptr;  // made by the server on run(), owned by it

    // When each worker's current request began, for the log line.
    struct Started {
        const httplib::Request* req;
        std::chrono::steady_clock::time_point at;
    };
    std::mutex startedMutex_;
    std::unordered_map<std::thread::id, Started> started_;
};

}  // namespace server
