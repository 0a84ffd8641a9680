#pragma once

#include <stdexcept>
#include <string>

namespace server {

// A refusal the caller is told about: the status, an English message, and the body field it
// concerns when there is one. Thrown anywhere under a request handler; the router turns it into
// the JSON error answer.
class ApiError : public std::runtime_error {
  public:
    ApiError(int status, std::string message, std::string field = {}, int retryAfter = 0)
        : std::runtime_error(message),
          status_(status),
          field_(std::move(field)),
          retryAfter_(retryAfter) {}

    int status() const { return status_; }
    const std::string& field() const { return field_; }
    // Seconds the caller should wait before asking again (429, 503); 0 when not said.
    int retryAfter() const { return retryAfter_; }

  private:
    int status_;
    std::string field_;
    int retryAfter_;
};

// The store could not answer (lost connection, locked database, failed statement). Answered
// with 503 and counted in the metrics; the message goes to the log, never to the caller.
class StoreError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

}  // namespace server
