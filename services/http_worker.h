#pragma once

#ifndef __EMSCRIPTEN__

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "services/service_http.h"
#include "services/service_url.h"

namespace httplib {
class Client;
}

namespace services {

// The desktop's and the headless game's way to the service: one worker thread that owns the
// connection and sends the requests one after another, so the frames never wait on the network.
// Answers queue up until poll() hands them to their callbacks on the frame's thread.
class HttpWorker : public ServiceHttp {
  public:
    explicit HttpWorker(ServiceUrl url);
    HttpWorker(const HttpWorker&) = delete;
    HttpWorker& operator=(const HttpWorker&) = delete;
    // Breaks off a request under way rather than waiting for its answer.
    ~HttpWorker() override;

    void send(ServiceRequest request, Done done) override;
    void poll() override;
    int inFlight() const override { return inFlight_; }

  private:
    struct Job {
        ServiceRequest request;
        Done done;
    };
    void work();
    ServiceAnswer exchange(const ServiceRequest& request);

    ServiceUrl url_;
    std::unique_ptr<httplib::Client> client_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    std::vector<std::pair<Done, ServiceAnswer>> answers_;
    bool stopping_ = false;
    int inFlight_ = 0;  // touched on the frame's thread only
    std::thread thread_;
};

}  // namespace services

#endif
