#pragma once

namespace app {

class Session;
struct Options;

// Opens the desktop window for a session that was made before it: the window's sound and
// screen take the place of the headless ones, the first scene of the options loads and the
// game plays until the window closes. Returns the exit status.
int runWindow(Session& session, const Options& options);

}  // namespace app
