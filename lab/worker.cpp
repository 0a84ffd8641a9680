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

std::string lineStart(const SimulateOptions& o, std::size_t index) {
    return std::to_string(o.datasetIndex) + '|' + std::to_string(index) + '\t';
}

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

// One day played, as its line of results.
std::string playOne(const SimulateOptions& o, const DayRules& shared, const DayPlan& plan,
                    std::size_t index) {
    std::string line = lineStart(o, index);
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
        // One line a day: a reason of several lines (a scene's faults) is joined into one.
        std::string why = e.what();
        for (std::size_t at = why.find('\n'); at != std::string::npos; at = why.find('\n', at))
            why.replace(at, 1, "; ");
        line += "error\t" + why;
    }
    return line + '\n';
}

// The child: the worker's days from `first` on, one after another, each in a session of its own
// (a session shares no state with the one before), each line through the pipe once it is done.
[[noreturn]] void playInChild(const SimulateOptions& o, const DayRules& shared,
                              const std::vector<DayPlan>& days,
                              const std::vector<std::size_t>& mine, std::size_t first, int fd) {
    for (std::size_t k = first; k < mine.size(); ++k)
        if (!writeAll(fd, playOne(o, shared, days[mine[k]], mine[k]))) _exit(1);
    _exit(0);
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
    std::vector<std::size_t> mine;
    for (std::size_t i = static_cast<std::size_t>(o.worker); i < days.size();
         i += static_cast<std::size_t>(o.workers))
        mine.push_back(i);
    // A forked child plays the days, so a day that crashes takes only itself: its line says
    // how it died, and a new child plays the days after it.
    std::size_t next = 0;
    while (next < mine.size()) {
        int fds[2];
        if (::pipe(fds) != 0) return 1;
        const pid_t pid = ::fork();
        if (pid < 0) return 1;
        if (pid == 0) {
            ::close(fds[0]);
            playInChild(o, rules, days, mine, next, fds[1]);
        }
        ::close(fds[1]);
        std::string got;
        char buf[4096];
        bool forwarded = true;
        while (true) {
            const ssize_t n = ::read(fds[0], buf, sizeof buf);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            got.append(buf, static_cast<std::size_t>(n));
            // Whole lines go on at once; a day's line is whole only once its day is done.
            const std::size_t end = got.rfind('\n');
            if (end == std::string::npos) continue;
            for (std::size_t at = 0; at <= end; at = got.find('\n', at) + 1)
                ++next;
            forwarded = forwarded && writeAll(STDOUT_FILENO, got.substr(0, end + 1));
            got.erase(0, end + 1);
        }
        ::close(fds[0]);
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        if (!forwarded) return 1;
        if (next >= mine.size()) {
            if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return 1;
            break;
        }
        // The child ended before the day under way was done: that day is reported, and the
        // days after it go on in a new child.
        const std::string why = WIFSIGNALED(status) ? "the day's process died of signal " +
                                                          std::to_string(WTERMSIG(status))
                                                    : "the day's process ended without its result";
        if (!writeAll(STDOUT_FILENO, lineStart(o, mine[next]) + "error\t" + why + '\n')) return 1;
        ++next;
    }
    return 0;
}

}  // namespace lab
