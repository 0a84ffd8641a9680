#include "server/replay_checker.h"

#include <stdexcept>

#include "game/register_game.h"

namespace server {

struct ReplayChecker::Job {
    explicit Job(const replay::Replay& d) : day(d) {}
    const replay::Replay& day;
    std::optional<app::DayCheck> result;
    std::string failure;
    bool done = false;
    std::condition_variable finished;
};

ReplayChecker::ReplayChecker(std::string gameData, std::size_t workers, std::size_t waiting)
    : gameData_(std::move(gameData)), shared_(app::SharedData::read(gameData_)), waiting_(waiting) {
    for (std::size_t i = 0; i < workers; ++i)
        workers_.emplace_back([this] { work(); });
}

ReplayChecker::~ReplayChecker() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : workers_)
        t.join();
}

std::optional<app::DayCheck> ReplayChecker::check(const replay::Replay& day) {
    auto job = std::make_shared<Job>(day);
    std::unique_lock<std::mutex> lock(mutex_);
    if (jobs_.size() >= waiting_ || stopping_) return std::nullopt;
    jobs_.push_back(job);
    wake_.notify_one();
    job->finished.wait(lock, [&] { return job->done; });
    if (!job->failure.empty()) throw std::runtime_error("re-playing a day failed: " + job->failure);
    return job->result;
}

void ReplayChecker::work() {
    for (;;) {
        std::shared_ptr<Job> job;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [&] { return stopping_ || !jobs_.empty(); });
            if (jobs_.empty()) return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        std::optional<app::DayCheck> result;
        std::string failure;
        try {
            result = app::replayDay(job->day, gameData_, game::registerGame, shared_);
        } catch (const std::exception& e) {
            failure = e.what();
        }
        std::lock_guard<std::mutex> lock(mutex_);
        job->result = std::move(result);
        job->failure = std::move(failure);
        job->done = true;
        job->finished.notify_all();
    }
}

}  // namespace server
