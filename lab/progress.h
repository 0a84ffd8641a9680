#pragma once

#include <chrono>
#include <ostream>

namespace lab {

// How far a run has come, for whoever watches it: on a terminal one line redrawn in place
// (days done of the total, days a second, time left); piped, a plain line at every tenth.
class Progress {
  public:
    Progress(std::ostream& out, long total, bool terminal);
    void done(long n);  // n more days finished
    void tick();        // redraws when due
    void finish();
    double daysPerSecond() const;
    double seconds() const;

  private:
    void draw();
    std::ostream& out_;
    long total_, done_ = 0;
    bool terminal_;
    long nextTenth_ = 1;
    std::chrono::steady_clock::time_point start_, lastDraw_;
};

}  // namespace lab
