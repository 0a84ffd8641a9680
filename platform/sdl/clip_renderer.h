#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/sdl/device_pcm.h"

namespace platform::sdl {

// Synthesises the clips of the game's sound bank for the device on a thread of its own, so
// that the window shows its first picture without waiting for the tunes. Short clips come
// first: the effects are ready within a few frames, the tunes a little later.
class ClipRenderer {
  public:
    // dataDir: the game's data/ folder, whose recipes have been read and checked already;
    // seconds: each clip's length, which sets the order.
    ClipRenderer(std::string dataDir, std::vector<std::string> names,
                 const std::vector<double>& seconds, DeviceFormat device);
    ~ClipRenderer();  // stops after the clip in hand
    ClipRenderer(const ClipRenderer&) = delete;
    ClipRenderer& operator=(const ClipRenderer&) = delete;

    // Hands over clip i once it is made: true and the clip (empty when it could not be made),
    // or false while it is still to come. Each clip is handed over once.
    bool take(std::size_t i, DeviceClip& out, bool& ok);
    // Waits for every clip (tests, and start-up where the picture can wait).
    void waitAll();
    bool allTaken() const { return taken_ == slots_.size(); }

  private:
    struct Slot {
        DeviceClip clip;
        bool ok = false;
        std::atomic<bool> done{false};
        bool taken = false;
    };
    void work();

    std::string dataDir_;
    std::vector<std::string> names_;
    std::vector<std::size_t> order_;
    DeviceFormat device_;
    std::vector<std::unique_ptr<Slot>> slots_;
    std::size_t taken_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace platform::sdl
