#pragma once

#include <algorithm>

namespace core {

// When to try a failing save again, counted in frames: after each failure the gap doubles,
// 1, 2, 4 ... up to kMaxGap frames (about four seconds at 60 frames a second), and a success
// starts over. A disk that refuses or a lock held by another program then costs a handful of
// attempts a minute instead of one per frame, and a save is at most kMaxGap frames late once
// the trouble is over.
class RetryBackoff {
  public:
    static constexpr int kMaxGap = 256;

    // Called once per frame: true when an attempt is due in this frame.
    bool due() {
        if (wait_ == 0) return true;
        --wait_;
        return false;
    }
    void failed() {
        gap_ = std::min(gap_ == 0 ? 1 : gap_ * 2, kMaxGap);
        wait_ = gap_;
    }
    void succeeded() { gap_ = wait_ = 0; }
    int gap() const { return gap_; }

  private:
    int gap_ = 0;   // frames between the last two attempts
    int wait_ = 0;  // frames still to skip
};

}  // namespace core
