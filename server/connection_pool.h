#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "server/sql.h"

namespace server {

// Connections kept open between requests, one lent to each request at a time. A broken one is
// dropped on return and a fresh one opened on the next lend, so a restarted database heals
// without restarting the service.
class ConnectionPool {
  public:
    using Opener = std::function<std::unique_ptr<SqlConnection>()>;
    explicit ConnectionPool(Opener open) : open_(std::move(open)) {}

    class Lease {
      public:
        Lease(ConnectionPool& pool, std::unique_ptr<SqlConnection> c)
            : pool_(pool), c_(std::move(c)) {}
        ~Lease() { pool_.giveBack(std::move(c_)); }
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        SqlConnection& operator*() { return *c_; }
        SqlConnection* operator->() { return c_.get(); }

      private:
        ConnectionPool& pool_;
        std::unique_ptr<SqlConnection> c_;
    };

    Lease lend();

  private:
    void giveBack(std::unique_ptr<SqlConnection> c);
    Opener open_;
    std::mutex mutex_;
    std::vector<std::unique_ptr<SqlConnection>> idle_;
};

}  // namespace server
