#include "app/session/term_signal.h"

#include <cstdlib>

#ifndef __EMSCRIPTEN__
#include <csignal>

#include <pthread.h>
#endif

namespace app {

#ifndef __EMSCRIPTEN__
namespace {
sigset_t termOnly() {
    sigset_t s;
    sigemptyset(&s);
    sigaddset(&s, SIGTERM);
    return s;
}
}  // namespace

TermSignal::TermSignal() {
    sigset_t s = termOnly();
    held_ = pthread_sigmask(SIG_BLOCK, &s, nullptr) == 0;
}

TermSignal::~TermSignal() {
    if (!held_) return;
    sigset_t s = termOnly();
    pthread_sigmask(SIG_UNBLOCK, &s, nullptr);
}

bool TermSignal::arrived() const {
    sigset_t pending;
    sigemptyset(&pending);
    return held_ && sigpending(&pending) == 0 && sigismember(&pending, SIGTERM) == 1;
}

void TermSignal::endProcess() {
    std::signal(SIGTERM, SIG_DFL);
    sigset_t s = termOnly();
    pthread_sigmask(SIG_UNBLOCK, &s, nullptr);
    std::raise(SIGTERM);
    std::_Exit(128 + SIGTERM);
}
#else
TermSignal::TermSignal() = default;
TermSignal::~TermSignal() = default;
bool TermSignal::arrived() const {
    return false;
}
void TermSignal::endProcess() {
    std::_Exit(143);
}
#endif

}  // namespace app
