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

inline void report(const char* what, long frames, std::chrono::steady_clock::time_point mainStart,
                   std::optional<std::chrono::steady_clock::time_point> firstFrame,
                   double ageAtMain = -1) {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    double cpu = static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
                 static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
    std::printf("%s: %ld frames\n", what, frames);
    std::printf("  CPU time (user + system): %.3f s (%.3f ms a frame)\n", cpu,
                cpu * 1000.0 / static_cast<double>(frames));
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
