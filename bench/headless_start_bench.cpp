// The headless program from its start to the end of its first frame: each iteration starts it
// with --frames 1 and waits for it to exit, so the loading of the program and its libraries, the
// session, the first scene and the exit all count. The player's data folder already holds a store
// (made by a first, untimed run), as on every start but the first. Reports the peak resident
// memory of the runs too. STUDYROOM_PROGRAM in the environment measures another build.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

// Runs the program to its end; false when it cannot start or fails.
bool runOnce(std::vector<char*>& argv, long& peakKb) {
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
    int status = 0;
    rusage use{};
    if (wait4(pid, &status, 0, &use) != pid) return false;
    peakKb = std::max(peakKb, use.ru_maxrss);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void BM_HeadlessStartToFirstFrame(benchmark::State& state) {
    const char* env = std::getenv("STUDYROOM_PROGRAM");
    std::string program = env && *env ? env : STUDYROOM_PROGRAM;
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("studyroom-start-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::vector<std::string> args{program,    "--headless", "--seed",     "7",
                                  "--frames", "1",          "--data-dir", dir.string()};
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    long peakKb = 0;
    if (!runOnce(argv, peakKb)) state.SkipWithError("the program failed");
    for (auto _ : state)
        if (!runOnce(argv, peakKb)) {
            state.SkipWithError("the program failed");
            break;
        }
    std::filesystem::remove_all(dir);
    state.counters["peak_rss_MB"] = static_cast<double>(peakKb) / 1024.0;
}
BENCHMARK(BM_HeadlessStartToFirstFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
