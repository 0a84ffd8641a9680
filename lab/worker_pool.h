#pragma once

#include <functional>
#include <string>
#include <vector>

namespace lab {

// Worker processes of this program started with their own flags, each writing lines to a pipe
// that the pool reads as they come.
class WorkerPool {
  public:
    // Starts one process per argument list (the program is this one, /proc/self/exe). Throws
    // std::runtime_error when a process cannot be started.
    explicit WorkerPool(const std::vector<std::vector<std::string>>& argLists);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // Reads until every worker has closed its pipe, calling onLine for each whole line and
    // onIdle at least every `idleMs`; returns whether every worker exited with status 0.
    bool run(const std::function<void(const std::string&)>& onLine,
             const std::function<void()>& onIdle, int idleMs);

  private:
    struct Worker {
        int pid = -1;
        int fd = -1;
        std::string pending;
    };
    std::vector<Worker> workers_;
};

}  // namespace lab
