#include "server/http_service.h"

#include <ctime>
#include <iostream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "server/api_error.h"

namespace server {

namespace {

using nlohmann::json;
using Handler = void (Api::*)(Call&);

std::vector<std::string> segmentsOf(const std::string& path) {
    std::vector<std::string> out;
    std::size_t at = 1;
    while (at <= path.size()) {
        std::size_t next = path.find('/', at);
        if (next == std::string::npos) next = path.size();
        out.push_back(path.substr(at, next - at));
        at = next + 1;
    }
    return out;
}

void errorAnswer(httplib::Response& res, int status, const std::string& message,
                 const std::string& field = {}) {
    json body = {{"error", message}};
    if (!field.empty()) body["field"] = field;
    res.status = status;
    res.set_content(body.dump(-1, ' ', false, json::error_handler_t::replace), "application/json");
}

std::string utcStamp() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return buffer;
}

}  // namespace

HttpService::HttpService(Api& api, const ServerOptions& options)
    : api_(api), options_(options), perAddress_(options.ratePerAddress) {
    auto route = [&](const char* method, const char* path, const char* name, Handler h) {
        routes_.push_back({method, segmentsOf(path), name, h});
    };
    route("POST", "/v1/players", "players", &Api::createPlayer);
    route("POST", "/v1/players/*/tokens", "tokens", &Api::signBackIn);
    route("DELETE", "/v1/tokens/current", "sign-out", &Api::signOut);
    route("GET", "/v1/me", "me", &Api::me);
    route("PUT", "/v1/me/name", "name", &Api::rename);
    route("POST", "/v1/tickets", "tickets", &Api::dealTicket);
    route("POST", "/v1/scores", "scores", &Api::postScore);
    route("GET", "/v1/leaderboards/*", "board", &Api::board);
    route("GET", "/v1/replays/*", "replay", &Api::replayOf);
    route("GET", "/v1/leaderboards/*/around-me", "around-me", &Api::aroundMe);
    route("POST", "/v1/achievements", "achievements", &Api::postAchievement);
    route("GET", "/v1/me/achievements", "my-achievements", &Api::myAchievements);
    route("GET", "/healthz", "healthz", &Api::health);
    if (!options.siteDir.empty()) site_.emplace(options.siteDir);

    http_.new_task_queue = [this] {
        auto* q = new WorkerQueue(options_.threads, options_.maxConnections);
        queue_ = q;
        return q;
    };
    // A score may carry its replay (escaped in JSON: up to twice its bytes); every other route
    // keeps the small limit, checked before routing.
    http_.set_payload_max_length(options.maxBody + 2 * options.maxReplay);
    http_.set_keep_alive_max_count(1000);
    http_.set_keep_alive_timeout(3);
    http_.set_read_timeout(10);
    http_.set_write_timeout(10);
    http_.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
        return beforeRouting(req, res);
    });
    auto all = [this](const httplib::Request& req, httplib::Response& res) { dispatch(req, res); };
    http_.Get(".*", all);
    http_.Post(".*", all);
    http_.Put(".*", all);
    http_.Delete(".*", all);
    // httplib's own refusals (a body over the limit, a malformed request) get the JSON shape.
    http_.set_error_handler(
        httplib::Server::HandlerWithResponse([](const httplib::Request&, httplib::Response& res) {
            if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
            const char* message = res.status == 413   ? "the body is too large"
                                  : res.status == 404 ? "not found"
                                                      : "the request is not understood";
            errorAnswer(res, res.status, message);
            return httplib::Server::HandlerResponse::Handled;
        }));
    http_.set_logger(
        [this](const httplib::Request& req, const httplib::Response& res) { log(req, res); });
}

int HttpService::bind() {
    if (options_.port == 0) return http_.bind_to_any_port(options_.host);
    return http_.bind_to_port(options_.host, options_.port) ? options_.port : -1;
}

bool HttpService::run() {
    return http_.listen_after_bind();
}

const HttpService::Route* HttpService::routeOf(const std::string& method, const std::string& path,
                                               std::vector<std::string>& params) const {
    if (path.empty() || path[0] != '/') return nullptr;
    std::vector<std::string> segments = segmentsOf(path);
    std::string m = method == "HEAD" ? "GET" : method;
    for (const Route& r : routes_) {
        if (r.method != m || r.pattern.size() != segments.size()) continue;
        params.clear();
        bool match = true;
        for (std::size_t i = 0; i < segments.size() && match; ++i) {
            if (r.pattern[i] == "*") {
                match = !segments[i].empty();
                params.push_back(segments[i]);
            } else {
                match = r.pattern[i] == segments[i];
            }
        }
        if (match) return &r;
    }
    return nullptr;
}

std::string HttpService::routeName(const httplib::Request& req) const {
    std::vector<std::string> params;
    if (const Route* r = routeOf(req.method, req.path, params)) return r->name;
    if (req.path == "/metrics") return "metrics";
    if (req.path.rfind("/v1/", 0) == 0) return "unknown";
    return site_ ? "site" : "unknown";
}

std::string HttpService::callerAddress(const httplib::Request& req) const {
    if (!options_.behindProxy || !req.has_header("X-Forwarded-For")) return req.remote_addr;
    // The balancer appends the address it saw; whatever the caller wrote comes before it.
    std::string list = req.get_header_value("X-Forwarded-For");
    std::string last = list.substr(list.rfind(',') == std::string::npos ? 0 : list.rfind(',') + 1);
    last.erase(0, last.find_first_not_of(' '));
    last.erase(last.find_last_not_of(' ') + 1);
    return last.empty() ? req.remote_addr : last;
}

httplib::Server::HandlerResponse HttpService::beforeRouting(const httplib::Request& req,
                                                            httplib::Response& res) {
    {
        std::lock_guard<std::mutex> lock(startedMutex_);
        started_[std::this_thread::get_id()] = {&req, std::chrono::steady_clock::now()};
    }
    if (queue_ && queue_->turningAway()) {
        errorAnswer(res, 503, "the service is busy; try again shortly");
        res.set_header("Retry-After", "1");
        res.set_header("Connection", "close");
        return httplib::Server::HandlerResponse::Handled;
    }
    // The library bounds a body by its Content-Length only; a chunked one would be read whole,
    // however large, so it is refused before it is read.
    if (req.has_header("Transfer-Encoding")) {
        errorAnswer(res, 411, "a body must come with its Content-Length");
        res.set_header("Connection", "close");
        return httplib::Server::HandlerResponse::Handled;
    }
    if (req.path != "/v1/scores" && req.has_header("Content-Length") &&
        req.get_header_value<std::uint64_t>("Content-Length") > options_.maxBody) {
        errorAnswer(res, 413, "the body is too large");
        res.set_header("Connection", "close");
        return httplib::Server::HandlerResponse::Handled;
    }
    if (auto wait = perAddress_.take(callerAddress(req))) {
        errorAnswer(res, 429, "too many requests; try again later");
        res.set_header("Retry-After", std::to_string(*wait));
        return httplib::Server::HandlerResponse::Handled;
    }
    return httplib::Server::HandlerResponse::Unhandled;
}

void HttpService::dispatch(const httplib::Request& req, httplib::Response& res) {
    std::vector<std::string> params;
    const Route* route = routeOf(req.method, req.path, params);
    try {
        if (route) {
            Call call{req, res, std::move(params)};
            (api_.*(route->handler))(call);
        } else if (req.method == "GET" && req.path == "/metrics") {
            res.status = 200;
            res.set_content(metrics_.text(), "text/plain; version=0.0.4");
        } else if (req.path.rfind("/v1/", 0) != 0 && site_ &&
                   (req.method == "GET" || req.method == "HEAD") && site_->serve(req, res)) {
            // served from the page's folder
        } else {
            errorAnswer(res, 404, "not found");
        }
    } catch (const ApiError& e) {
        errorAnswer(res, e.status(), e.what(), e.field());
        if (e.retryAfter() > 0) res.set_header("Retry-After", std::to_string(e.retryAfter()));
    } catch (const StoreError& e) {
        metrics_.storeError();
        if (!options_.quiet) std::cerr << utcStamp() << " store: " << e.what() << std::endl;
        errorAnswer(res, 503, "the service cannot reach its store; try again shortly");
        res.set_header("Retry-After", "1");
    } catch (const std::exception& e) {
        if (!options_.quiet) std::cerr << utcStamp() << " error: " << e.what() << std::endl;
        errorAnswer(res, 503, "the service failed; try again shortly");
    }
}

void HttpService::log(const httplib::Request& req, const httplib::Response& res) {
    double seconds = 0;
    {
        std::lock_guard<std::mutex> lock(startedMutex_);
        auto it = started_.find(std::this_thread::get_id());
        if (it != started_.end() && it->second.req == &req) {
            seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - it->second.at)
                    .count();
        }
    }
    metrics_.request(routeName(req), res.status, seconds);
    if (options_.quiet) return;
    // The path only: a token travels in a header, never in the line.
    std::ostringstream line;
    line.setf(std::ios::fixed);
    line.precision(2);
    std::string path = req.path;
    for (char& ch : path) {
        if (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7f) ch = '?';  // one line each
    }
    line << utcStamp() << ' ' << req.method << ' ' << path << ' ' << res.status << ' '
         << seconds * 1000 << "ms\n";
    std::cerr << line.str() << std::flush;
}

}  // namespace server
