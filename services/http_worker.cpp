#ifndef __EMSCRIPTEN__

#include "services/http_worker.h"

#include <httplib.h>

#include <cstdlib>
#include <stdexcept>

namespace services {

namespace {

// Long enough for a slow service, short enough that a dead one frees the queue for a retry.
constexpr int kConnectSeconds = 5;
constexpr int kReadSeconds = 15;

double retryAfterOf(const httplib::Response& res) {
    if (!res.has_header("Retry-After")) return 0;
    const std::string v = res.get_header_value("Retry-After");
    char* end = nullptr;
    double s = std::strtod(v.c_str(), &end);
    return end != v.c_str() && s > 0 ? s : 0;
}

}  // namespace

HttpWorker::HttpWorker(ServiceUrl url) : url_(std::move(url)) {
    client_ = std::make_unique<httplib::Client>(url_.origin());
    client_->set_connection_timeout(kConnectSeconds);
    client_->set_read_timeout(kReadSeconds);
    client_->set_write_timeout(kReadSeconds);
    client_->set_keep_alive(true);
    thread_ = std::thread([this] { work(); });
}

HttpWorker::~HttpWorker() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        jobs_.clear();
    }
    wake_.notify_all();
    client_->stop();
    thread_.join();
}

void HttpWorker::send(ServiceRequest request, Done done) {
    ++inFlight_;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        jobs_.push_back({std::move(request), std::move(done)});
    }
    wake_.notify_one();
}

void HttpWorker::poll() {
    std::vector<std::pair<Done, ServiceAnswer>> ready;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ready.swap(answers_);
    }
    for (auto& [done, answer] : ready) {
        --inFlight_;
        if (done) done(std::move(answer));
    }
}

void HttpWorker::work() {
    while (true) {
        Job job;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            if (stopping_) return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        ServiceAnswer answer = exchange(job.request);
        std::lock_guard<std::mutex> lock(mutex_);
        if (stopping_) return;
        answers_.emplace_back(std::move(job.done), std::move(answer));
    }
}

ServiceAnswer HttpWorker::exchange(const ServiceRequest& r) {
    httplib::Headers headers;
    if (!r.token.empty()) headers.emplace("Authorization", "Bearer " + r.token);
    const std::string path = url_.prefix + r.path;
    const char* json = "application/json";
    if (r.method != "GET" && r.method != "POST" && r.method != "PUT" && r.method != "DELETE")
        return {0, {}, 0, "no such method: " + r.method};
    httplib::Result res = r.method == "GET"    ? client_->Get(path.c_str(), headers)
                          : r.method == "POST" ? client_->Post(path.c_str(), headers, r.body, json)
                          : r.method == "PUT"  ? client_->Put(path.c_str(), headers, r.body, json)
                                               : client_->Delete(path.c_str(), headers);
    if (!res) return {0, {}, 0, httplib::to_string(res.error())};
    return {res->status, res->body, retryAfterOf(*res), {}};
}

std::unique_ptr<ServiceHttp> openServiceHttp(const std::string& baseUrl) {
    std::string why;
    auto url = parseServiceUrl(baseUrl, why);
    if (!url) throw std::invalid_argument(why);
    return std::make_unique<HttpWorker>(*url);
}

}  // namespace services

#endif
