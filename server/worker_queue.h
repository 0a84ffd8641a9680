#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include <httplib.h>

namespace server {

// The server's connections: a fixed set of workers, and at most `limit` connections open at a
// time. One more is handed to a single turn-away worker that answers 503 at once (the router
// asks turningAway()), so a flood costs one thread, never memory or the workers.
class WorkerQueue : public httplib::TaskQueue {
  public:
    WorkerQueue(std::size_t workers, std::size_t limit);
    ~WorkerQueue() override;

    void enqueue(std::function<void()> job) override;
    void shutdown() override;

    // True on the turn-away worker.
    bool turningAway() const { return std::this_thread::get_id() == turnAwayId_; }

  private:
    void work(std::deque<std::function<void()>>& jobs, bool counted);
    std::size_t limit_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_, turnAway_;
    std::size_t open_ = 0;
    bool stopping_ = false;
    std::vector<std::thread> workers_;
    std::thread turnAwayWorker_;
    std::thread::id turnAwayId_;
};

}  // namespace server
