#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace core {
class AudioBackend;
class Display;
class Engine;
class Log;
}  // namespace core

namespace platform::sdl {

struct WindowConfig {
    std::string title = "Study Room";
    int width = 1280, height = 720;
    bool fullscreen = false;
    std::string gameData;       // the game's data/ folder: sounds, music, fonts
    std::string screenshotDir;  // where screenshots with a relative name go
    // Benchmarks draw as fast as they can for a set number of frames (0: until closed), each
    // frame counting as fixedStep seconds of real time (0: the real time). Either way the game
    // itself moves in its own 1/60 s steps.
    bool vsync = true;
    long frameLimit = 0;
    double fixedStep = 0;
    // Scripted input (see synthetic_events.h); empty: the STUDYROOM_WINDOW_EVENTS variable.
    std::string events;
};

// The desktop window: a resizable window that draws the game, turns mouse clicks into touches
// and plays the game's sound. F11 toggles full screen, M mutes, other keys go to the game.
//
// Use: open(); make the session with audio() and display(); load the first scene; run(). The
// window must outlive the engine that uses its audio and display.
class WindowApp {
  public:
    explicit WindowApp(WindowConfig config, core::Log& log);
    ~WindowApp();
    WindowApp(const WindowApp&) = delete;
    WindowApp& operator=(const WindowApp&) = delete;

    // Opens the window and the sound device and makes every sound clip. False (logged) when
    // there is no window to be had or the sound recipes are broken; no sound device is fine.
    bool open();

    core::AudioBackend& audio();
    core::Display& display();

    // The frame loop on the real clock until the window is closed; returns the exit status.
    int run(core::Engine& engine);

    // Runs at the start of every frame, after display() has taken the window's new size and
    // before a resize is announced and the step runs (the window benchmark counts frames here).
    void setBeforeFrame(std::function<void()> hook);
    // Called with true before the game's own work of a frame (its steps and the listing of its
    // drawing) and with false after it, before the drawing goes to the renderer: what lies
    // between is the game's, not the graphics driver's (the window benchmark counts its heap
    // allocations there).
    void setGameWorkHook(std::function<void(bool)> hook);

    // Playing back instead of playing. While `engine` names one (the engine run() was given,
    // or another one, such as a day from the board watched beside the player's), the window
    // steps and draws that engine: each picture hands the real seconds since the last one to
    // `advance`, which runs its steps itself, a key goes to `key` by its SDL name ("Space",
    // "Right", "2", "Escape") and a press to `press` at its point of the virtual screen,
    // never to the game. Another engine than run()'s plays without sound. F11 and M keep
    // their meaning.
    struct Playback {
        std::function<core::Engine*()> engine;
        std::function<void(double)> advance;
        std::function<void(const std::string&)> key;
        std::function<void(float x, float y)> press;
    };
    void setPlayback(Playback playback);

    // A key the game has no use for, by its SDL name ("R"), while playing.
    void setOtherKeys(std::function<void(const std::string&)> onKey);

    // When the first frame reached the screen, for start-up measurements.
    std::optional<std::chrono::steady_clock::time_point> firstFrameShown() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform::sdl
