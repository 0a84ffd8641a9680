#pragma once

#include <string>

namespace core {
class Engine;
}

namespace app {

class Session;
struct Options;

// The window, its drawing and its sound live in a module of their own (studyroom_window.so next
// to the program), loaded only when a window or a picture is asked for: a headless run never
// loads the window, image, font and sound libraries.
struct WindowLayer {
    // Opens the window and plays until it closes.
    int (*runWindow)(Session& session, const Options& options);
    // The headless `screenshot`: what the game shows, drawn offscreen into a PNG.
    bool (*renderScreenshot)(core::Engine& engine, const std::string& path, int scale, int width,
                             int height);
};

// The module's one entry point, looked up by this name.
inline constexpr const char* kWindowLayerEntry = "studyroom_window_layer";
using WindowLayerEntry = const WindowLayer* (*)();

// Loads the module on the first call and keeps it loaded for the rest of the process (what it
// made may still be reachable while the program winds down). A failure is remembered as well,
// so every later screenshot gives the same reason.
class WindowModule {
  public:
    // Null when the module cannot be loaded; why then says what went wrong (a missing file, a
    // missing library).
    const WindowLayer* get(std::string& why);

  private:
    bool tried_ = false;
    const WindowLayer* layer_ = nullptr;
    std::string failure_;
};

}  // namespace app
