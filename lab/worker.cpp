#include "lab/worker.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <exception>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <system_error>

#include "core/scene_library.h"
#include "lab/day_row.h"
#include "lab/day_script.h"
#include "lab/jobs.h"
#include "platform/synth/sound_bank.h"

namespace lab {

namespace {

bool writeAll(int fd, const std::string& s) {
    std::size_t done = 0;
    while (done < s.size()) {
        const ssize_t n = ::write(fd, s.data() + done, s.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// The child: one day, its line through a pipe to the worker.
[[noreturn]] void playInChild(const SimulateOptions& o, const DayRules& shared, const DayPlan& plan,
                              std::size_t index, int fd) {
    std::string line = std::to_string(o.datasetIndex) + '|' + std::to_string(index) + '\t';
    const std::string folder = o.out + (o.datasetIndex ? "/compare" : "");
    try {
        DayRules rules = shared;
        // The outcome is known only once the day is over, so every day is recorded and the
        // ones not chosen are taken away again.
        if (!o.replays.empty()) rules.recordPath = replayPath(folder, plan);
        DayResult r = playDay(plan, rules);
        if (!o.replays.empty()) {
            std::error_code gone;
            if (o.replays != "all" && o.replays != r.outcome)
                std::filesystem::remove(rules.recordPath, gone);
            else if (!std::filesystem::exists(rules.recordPath))
                throw std::runtime_error("the day's replay was not written to " + rules.recordPath);
        }
        if (o.scripts == "all" || o.scripts == r.outcome) {
            const std::string path = scriptPath(folder, plan);
            std::ofstream f(path, std::ios::binary);
            f << dayScript(r);
            if (!f) throw std::runtime_error("cannot write " + path);
        }
        line += dayRow(r);
    } catch (const std::exception& e) {
        line += std::string("error\t") + e.what();
    }
    line += '\n';
    _exit(writeAll(fd, line) ? 0 : 1);
}

}  // namespace

int runWorker(const SimulateOptions& o) {
    const std::vector<DayPlan> days = allDays(o);
    DayRules rules;
    rules.gameData = o.dataset;
    rules.capSeconds = o.capSeconds;
    rules.keepInputs = !o.scripts.empty();
    // Plain data, no game state: read once here, it is the same for every day forked below.
    try {
        rules.sounds =
            std::make_shared<const synth::SoundBank>(synth::SoundBank::fromFolder(o.dataset));
    } catch (const std::exception&) {
        // Each day's session reads the recipes again and says in its log what is wrong.
    }
    rules.scenes = core::SceneLibrary::read(o.dataset);
    for (std::size_t i = static_cast<std::size_t>(o.worker); i < days.size();
         i += static_cast<std::size_t>(o.workers)) {
        int fds[2];
        if (::pipe(fds) != 0) return 1;
        const pid_t pid = ::fork();
        if (pid < 0) return 1;
        if (pid == 0) {
            ::close(fds[0]);
            playInChild(o, rules, days[i], i, fds[1]);
        }
        ::close(fds[1]);
        std::string got;
        char buf[4096];
        while (true) {
            const ssize_t n = ::read(fds[0], buf, sizeof buf);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            got.append(buf, static_cast<std::size_t>(n));
        }
        ::close(fds[0]);
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        const bool whole = !got.empty() && got.back() == '\n';
        if (!whole || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            std::string why = WIFSIGNALED(status) ? "the day's process died of signal " +
                                                        std::to_string(WTERMSIG(status))
                                                  : "the day's process ended without its result";
            got =
                std::to_string(o.datasetIndex) + '|' + std::to_string(i) + "\terror\t" + why + '\n';
        }
        if (!writeAll(STDOUT_FILENO, got)) return 1;
    }
    return 0;
}

}  // namespace lab
