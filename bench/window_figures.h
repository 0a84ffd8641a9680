#pragma once

// The figures both window benchmarks print, measured the same way.
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

namespace bench_window {

// Both programs take the number of frames as their one argument, 1200 when absent or bad.
inline long framesFromArgs(int argc, char** argv) {
    long frames = argc > 1 ? std::atol(argv[1]) : 1200;
    return frames > 0 ? frames : 1200;
}

// Seconds since the process was started by the kernel (to 1/100 s), so the loading of the
// program and its libraries counts too; -1 if unknown.
inline double processAge() {
    std::ifstream in("/proc/self/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto close = stat.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream rest(stat.substr(close + 2));
    std::string field;
    for (int i = 3; i < 22 && rest >> field; ++i) {
    }
    unsigned long long startTicks = 0;
    if (!(rest >> startTicks)) return -1;
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    double since = static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
    return since - static_cast<double>(startTicks) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// Resident memory now, from /proc/self/status; -1 if unknown.
inline double residentMegabytes() {
    std::ifstream in("/proc/self/status");
    std::string key;
    while (in >> key) {
        if (key == "VmRSS:") {
            double kb = 0;
            in >> kb;
            return kb / 1024.0;
        }
        std::getline(in, key);
    }
    return -1;
}

// The process's CPU time so far, user + system, over all its threads (the graphics driver's
// too).
inline double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

// The frame from which both programs count steady frames: the second half of the run, so the
// loading of libraries, the window, the scene and the sounds is left out.
inline long steadyFrom(long frames) {
    return frames / 2;
}

// cpuAtSteady is cpuSeconds() taken as frame steadyFrom(frames) began.
inline void report(const char* what, long frames, std::chrono::steady_clock::time_point mainStart,
                   std::optional<std::chrono::steady_clock::time_point> firstFrame,
                   double ageAtMain, double cpuAtSteady) {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    double cpu = cpuSeconds();
    long steady = frames - steadyFrom(frames);
    std::printf("%s: %ld frames\n", what, frames);
    std::printf("  CPU time (user + system): %.3f s (%.3f ms a frame)\n", cpu,
                cpu * 1000.0 / static_cast<double>(frames));
    std::printf("  steady CPU time: %.3f s over frames %ld..%ld (%.3f steady ms a frame)\n",
                cpu - cpuAtSteady, steadyFrom(frames), frames,
                (cpu - cpuAtSteady) * 1000.0 / static_cast<double>(steady));
    std::printf("  peak resident memory: %.1f MB (%.1f MB at the end)\n",
                static_cast<double>(u.ru_maxrss) / 1024.0, residentMegabytes());
    if (firstFrame) {
        double fromMain = std::chrono::duration<double>(*firstFrame - mainStart).count();
        std::printf("  first frame on screen: %.3f s after main()", fromMain);
        if (ageAtMain >= 0) std::printf(", %.3f s after the process started", fromMain + ageAtMain);
        std::printf("\n");
    }
}

}  // namespace bench_window
