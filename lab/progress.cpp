#include "lab/progress.h"

#include <cstdio>

namespace lab {

namespace {
constexpr std::chrono::milliseconds kRedraw{250};
}

Progress::Progress(std::ostream& out, long total, bool terminal)
    : out_(out),
      total_(total),
      terminal_(terminal),
      start_(std::chrono::steady_clock::now()),
      lastDraw_(start_) {}

double Progress::seconds() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

double Progress::daysPerSecond() const {
    const double s = seconds();
    return s > 0 ? static_cast<double>(done_) / s : 0.0;
}

void Progress::draw() {
    const double rate = daysPerSecond();
    const double left = rate > 0 ? static_cast<double>(total_ - done_) / rate : 0.0;
    char buf[160];
    std::snprintf(buf, sizeof buf, "simulate: %ld/%ld days, %.0f days/s, %.0f s left", done_,
                  total_, rate, left);
    if (terminal_)
        out_ << '\r' << buf << "   " << std::flush;
    else
        out_ << buf << '\n' << std::flush;
}

void Progress::done(long n) {
    done_ += n;
    if (!terminal_) {
        // Piped: one line at each tenth of the way.
        if (nextTenth_ > 10 || done_ * 10 < total_ * nextTenth_) return;
        while (nextTenth_ <= 10 && done_ * 10 >= total_ * nextTenth_)
            ++nextTenth_;
        draw();
    }
}

void Progress::tick() {
    if (!terminal_) return;
    const auto now = std::chrono::steady_clock::now();
    if (now - lastDraw_ < kRedraw) return;
    lastDraw_ = now;
    draw();
}

void Progress::finish() {
    if (terminal_) {
        draw();
        out_ << '\n';
    }
    char buf[120];
    std::snprintf(buf, sizeof buf, "simulate: %ld days in %.1f s, %.0f days/s", done_, seconds(),
                  daysPerSecond());
    out_ << buf << '\n' << std::flush;
}

}  // namespace lab
