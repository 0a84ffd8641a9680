#include "platform/sdl/clip_renderer.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <numeric>
#include <system_error>

#include "core/strict_json.h"
#include "platform/synth/music.h"
#include "platform/synth/synth.h"

namespace platform::sdl {

namespace {

// A clip from its recipe file, where the sound bank finds it too: data/sounds/NAME.json for the
// effects and loops, data/music/NAME.json for the tunes.
synth::Pcm renderClip(const std::string& dataDir, const std::string& name) {
    for (bool music : {false, true}) {
        std::string path = dataDir + (music ? "/music/" : "/sounds/") + name + ".json";
        std::error_code ec;
        if (!std::filesystem::is_regular_file(path, ec)) continue;
        // The strict reader, as the sound bank reads the same file: a key twice or a file too
        // deep is refused, never half read.
        const core::JsonDocument recipe = core::readJsonFile(path);
        return music ? synth::renderMusic(recipe.root(), path)
                     : synth::renderSound(recipe.root(), path);
    }
    return {};
}

}  // namespace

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
    // One thread, one clip at a time, each handed over with the very samples the synthesiser
    // made: memory holds one tune in the making, never a second copy of the clips.
    for (std::size_t i : order_) {
        if (stop_) return;
        Slot& s = *slots_[i];
        try {
            s.ok = convertForDevice(renderClip(dataDir_, names_[i]), device_, s.clip);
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
