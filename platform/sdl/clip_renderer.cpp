#include "platform/sdl/clip_renderer.h"

#include <algorithm>
#include <exception>
#include <numeric>

#include "platform/synth/sound_bank.h"

namespace platform::sdl {

ClipRenderer::ClipRenderer(std::string dataDir, std::vector<std::string> names,
                           const std::vector<double>& seconds, DeviceFormat device)
    : dataDir_(std::move(dataDir)), names_(std::move(names)), device_(device) {
    for (std::size_t i = 0; i < names_.size(); ++i)
        slots_.push_back(std::make_unique<Slot>());
    order_.resize(names_.size());
    std::iota(order_.begin(), order_.end(), std::size_t{0});
    std::stable_sort(order_.begin(), order_.end(), [&](std::size_t a, std::size_t b) {
        return (a < seconds.size() ? seconds[a] : 0) < (b < seconds.size() ? seconds[b] : 0);
    });
    thread_ = std::thread([this] { work(); });
}

ClipRenderer::~ClipRenderer() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
}

void ClipRenderer::work() {
    // One thread, and each clip in a bank of its own that takes the clip's samples with it as
    // soon as they are converted: memory holds one tune in the making, never the bank twice.
    for (std::size_t i : order_) {
        if (stop_) return;
        Slot& s = *slots_[i];
        try {
            synth::SoundBank one = synth::SoundBank::fromFolder(dataDir_);
            s.ok = convertForDevice(one.pcm(names_[i]), device_, s.clip);
        } catch (const std::exception&) {
            s.ok = false;  // the caller logs a clip that cannot be made
        }
        s.done.store(true, std::memory_order_release);
    }
}

bool ClipRenderer::take(std::size_t i, DeviceClip& out, bool& ok) {
    if (i >= slots_.size()) return false;
    Slot& s = *slots_[i];
    if (s.taken || !s.done.load(std::memory_order_acquire)) return false;
    s.taken = true;
    ++taken_;
    out = std::move(s.clip);
    ok = s.ok;
    return true;
}

void ClipRenderer::waitAll() {
    if (thread_.joinable()) thread_.join();
}

}  // namespace platform::sdl
