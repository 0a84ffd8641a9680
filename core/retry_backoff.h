#pragma once

#include <algorithm>
#include <limits>

namespace core {

// When to try a failing save again: after each failure the gap doubles from `first` up to
// `longest`, and a success starts over. A disk that refuses or a lock held by another program
// then costs a handful of attempts a minute instead of one per frame, and a save is at most
// `longest` late once the trouble is over. Times are in whatever unit the caller counts
// (seconds, frames).
class RetryBackoff {
  public:
    RetryBackoff(double first, double longest) : first_(first), longest_(longest) {}

    bool due(double now) const { return now >= next_; }
    void failed(double now) {
        gap_ = gap_ == 0 ? first_ : std::min(gap_ * 2, longest_);
        next_ = now + gap_;
    }
    void succeeded() {
        gap_ = 0;
        next_ = -std::numeric_limits<double>::infinity();
    }
    double gap() const { return gap_; }
    double longest() const { return longest_; }

  private:
    double first_, longest_;
    double gap_ = 0;
    double next_ = -std::numeric_limits<double>::infinity();
};

}  // namespace core
