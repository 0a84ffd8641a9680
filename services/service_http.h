#pragma once

#include <functional>
#include <memory>
#include <string>

namespace services {

// One request to the online service. The path is the API's ("/v1/scores?…"); the token, when
// there is one, goes as a bearer credential and is never written anywhere else.
struct ServiceRequest {
    std::string method;  // GET, POST, PUT, DELETE
    std::string path;
    std::string body;  // JSON, or empty
    std::string token;
};

// What came back. status 0: no answer at all (refused, reset, timed out, a bad address).
struct ServiceAnswer {
    int status = 0;
    std::string body;
    double retryAfter = 0;  // seconds the service asked us to wait (429, 503)
    std::string error;      // why there was no answer, for the log
    bool reached() const { return status != 0; }
    bool ok() const { return status >= 200 && status < 300; }
};

// How requests reach the service without the frame ever waiting on the network: send() hands
// one over and returns at once; its answer comes back through the callback, which only poll()
// calls, on the thread that runs the frames.
class ServiceHttp {
  public:
    using Done = std::function<void(ServiceAnswer)>;
    virtual ~ServiceHttp() = default;
    virtual void send(ServiceRequest request, Done done) = 0;
    // Delivers every answer that has arrived.
    virtual void poll() = 0;
    // Requests sent whose answer poll() has not delivered yet.
    virtual int inFlight() const = 0;
};

// The service at a base address "http://host:port" (a path after it is kept as a prefix):
// a worker thread with its own connection on the desktop and headless, the browser's fetch in
// the page. Throws std::invalid_argument naming what is wrong with the address.
std::unique_ptr<ServiceHttp> openServiceHttp(const std::string& baseUrl);

}  // namespace services
