#include "server/connection_pool.h"

namespace server {

ConnectionPool::Lease ConnectionPool::lend() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!idle_.empty()) {
            auto c = std::move(idle_.back());
            idle_.pop_back();
            return Lease(*this, std::move(c));
        }
    }
    return Lease(*this, open_());
}

void ConnectionPool::giveBack(std::unique_ptr<SqlConnection> c) {
    if (!c || !c->healthy()) return;
    std::lock_guard<std::mutex> lock(mutex_);
    idle_.push_back(std::move(c));
}

}  // namespace server
