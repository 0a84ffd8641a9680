#pragma once

namespace app {

// A termination request (SIGTERM) held back while it lives, so that the run can end between two
// frames with its work saved: the signal waits, blocked, until the end of a frame asks whether
// it came; then the owner saves and calls endProcess(), which lets it through. A build without
// signals (the browser) never sees one.
class TermSignal {
  public:
    TermSignal();
    ~TermSignal();
    TermSignal(const TermSignal&) = delete;
    TermSignal& operator=(const TermSignal&) = delete;

    bool arrived() const;
    // Ends the process the way the signal would have ended it.
    [[noreturn]] void endProcess();

  private:
    bool held_ = false;
};

}  // namespace app
