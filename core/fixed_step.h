#pragma once

namespace core {

// The game's rules are tuned per 1/60 s step (gauges rise per clock step and fall per frame), so
// every front end advances the game in those steps, whatever rate its display presents at. Real
// time goes into an accumulator; each picture runs the steps that are due. A stall (a dragged
// window, a debugger, a tab in the background) runs at most maxSteps and forgets the rest, so it
// neither spirals nor makes every timer fall due at once.
class FixedStep {
  public:
    static constexpr double kGameStep = 1.0 / 60.0;
    static constexpr int kMaxStepsPerPicture = 4;

    explicit FixedStep(double step = kGameStep, int maxSteps = kMaxStepsPerPicture)
        : step_(step > 0 ? step : kGameStep), maxSteps_(maxSteps > 0 ? maxSteps : 1) {}

    // Adds real seconds since the last call and returns how many steps to run now.
    int advance(double realSeconds) { return advance(realSeconds, maxSteps_); }
    // The same with a bound of its own: a front end that let the game sleep through steps it
    // knew changed nothing runs them all when it wakes, which is no stall.
    int advance(double realSeconds, int maxSteps) {
        if (realSeconds > 0) pending_ += realSeconds;
        int due = 0;
        while (pending_ >= step_ && due < maxSteps) {
            pending_ -= step_;
            ++due;
        }
        if (due == maxSteps && pending_ >= step_) pending_ = 0;  // a stall: drop the backlog
        return due;
    }

    double step() const { return step_; }
    // Real time that has come in but not yet made a whole step.
    double pending() const { return pending_; }

  private:
    double step_;
    int maxSteps_;
    double pending_ = 0;
};

}  // namespace core
