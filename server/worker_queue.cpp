/*
 * Runs connection jobs on threads fed from two queues under one mutex and one condition variable.
 * enqueue() picks the queue, work() drains a single queue per thread, and shutdown() joins the
 * threads once their queues are empty.
 */
#include "server/worker_queue.h"

namespace server {

WorkerQueue::WorkerQueue(std::size_t workers, std::size_t limit) : limit_(limit) {
    for (std::size_t i = 0; i < workers; ++i) {
        workers_.emplace_back([this] { work(jobs_, true); });
    }
    turnAwayWorker_ = std::thread([this] { work(turnAway_, false); });
    turnAwayId_ = turnAwayWorker_.get_id();
}

WorkerQueue::~WorkerQueue() {
    shutdown();
}

void WorkerQueue::enqueue(std::function<void()> job) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (open_ < limit_) {
            // open_ counts waiting jobs as well as running ones: with a limit of 2 and two jobs
            // unfinished, a third goes to turnAway_.
            ++open_;
            jobs_.push_back(std::move(job));
        } else {
            turnAway_.push_back(std::move(job));
        }
    }
    // Both kinds of thread wait on wake_; notify_one could wake one whose own queue is empty.
    wake_.notify_all();
}

void WorkerQueue::work(std::deque<std::function<void()>>& jobs, bool counted) {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [&] { return stopping_ || !jobs.empty(); });
            // On shutdown the connections already accepted are still served.
            if (jobs.empty()) return;
            job = std::move(jobs.front());
            jobs.pop_front();
        }
        job();
        if (counted) {
            std::lock_guard<std::mutex> lock(mutex_);
            --open_;
        }
    }
}

void WorkerQueue::shutdown() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (stopping_ && workers_.empty()) return;
        stopping_ = true;
    }
    wake_.notify_all();
    for (auto& t : workers_)
        t.join();
    workers_.clear();
    if (turnAwayWorker_.joinable()) turnAwayWorker_.join();
}

}  // namespace server
