#include "core/log.h"

#include <cstdio>

#include "core/regular_file.h"

namespace core {

void Log::openFile(const std::string& path) {
    // Opening a FIFO for writing waits for a reader that may never come.
    const std::string kind = oddFileKind(path);
    if (!kind.empty()) {
        line("log: " + path + " is " + kind + ", not a log file; the log goes to stderr only");
        return;
    }
    file_ = openCFile(path, "a");
}

void Log::line(std::string_view text) {
    const auto put = [text](std::FILE* to) {
        std::fwrite(text.data(), 1, text.size(), to);
        std::fputc('\n', to);
        std::fflush(to);
    };
    if (echo_) {
        // What the program printed before the line comes out before it, as a reader of both
        // (a script's runner, a test waiting for a word) expects.
        std::fflush(stdout);
        put(stderr);
    }
    if (file_) put(file_.get());
    // Bounded so that a long soak run does not grow without limit.
    if (lines_.size() >= 100000) lines_.erase(lines_.begin(), lines_.begin() + 50000);
    lines_.emplace_back(text);
}

bool Log::has(std::string_view fragment) const {
    for (const auto& l : lines_)
        if (l.find(fragment) != std::string::npos) return true;
    return false;
}

}  // namespace core
