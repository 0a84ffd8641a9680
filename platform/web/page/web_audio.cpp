/*
 * Renders clips from the sound bank and hands them, with play, stop and volume requests, to the
 * page's script. Scripts know a clip by its position in the sorted name list plus one, so that
 * list must stay unchanged after construction. Both the frame-by-frame makeSome and the on-demand
 * ready go through make, which uses the shared made_ marks to render a clip at most once. Until an
 * engine is attached, handles cannot be turned into names, so no clip plays.
 */
#include "platform/web/page/web_audio.h"

#include <emscripten.h>

#include <algorithm>
#include <exception>

#include "core/engine.h"
#include "core/log.h"

// clang-format off
EM_JS(void, page_add_clip, (int id, const short* samples, int count, int rate, int loopStart), {
    StudyRoomPage.addClip(id, HEAP16.subarray(samples >> 1, (samples >> 1) + count), rate,
                          loopStart);
});
EM_JS(void, page_play, (int source, int clip, double volume, int loop, int oneShot), {
    StudyRoomPage.play(source, clip, volume, loop, oneShot);
});
EM_JS(void, page_stop, (int source), { StudyRoomPage.stop(source); });
EM_JS(void, page_volume, (int source, double volume), { StudyRoomPage.volume(source, volume); });
EM_JS(void, page_master, (double volume), { StudyRoomPage.master(volume); });
// clang-format on

namespace platform::web {

WebAudio::WebAudio(const std::string& dataDir, core::Log& log) : log_(log) {
    bank_.emplace(synth::SoundBank::fromFolder(dataDir));
    names_ = bank_->names();
    made_.assign(names_.size(), false);
}

bool WebAudio::make(const std::string& name) {
    auto it = std::lower_bound(names_.begin(), names_.end(), name);
    if (it == names_.end() || *it != name) return false;
    auto i = static_cast<std::size_t>(it - names_.begin());
    if (made_[i]) return true;
    // Marked before rendering, so a recipe that throws is logged once and not rendered again every
    // frame.
    made_[i] = true;
    try {
        const synth::Pcm& pcm = bank_->pcm(name);
        page_add_clip(static_cast<int>(i) + 1, pcm.samples.data(),
                      static_cast<int>(pcm.samples.size()), pcm.sampleRate,
                      static_cast<int>(pcm.loopStart));
    } catch (const std::exception& e) {
        log_.line("sound '" + name + "': " + e.what());
        return false;
    }
    return true;
}

// The clock is read only between clips, so one long clip can overrun the budget. True means the
// time ran out, which may happen just as the last clip is made; the following call then finds
// nothing left and returns false.
bool WebAudio::makeSome(double budgetMs) {
    double start = emscripten_get_now();
    while (emscripten_get_now() - start < budgetMs) {
        // The scene's own clips first, then the rest of the bank.
        const std::string* next = nullptr;
        if (engine_)
            for (int c = 0; !next; ++c) {
                // The scan restarts at clip 0 for each clip made, so names the engine has gained
                // since are still put first. An empty name ends the list, and names the bank lacks
                // are passed over.
                const std::string& name = engine_->clipName(core::Clip{c});
                if (name.empty()) break;
                auto it = std::lower_bound(names_.begin(), names_.end(), name);
                if (it != names_.end() && *it == name &&
                    !made_[static_cast<std::size_t>(it - names_.begin())])
                    next = &name;
            }
        // The cursor only moves forward: a mark is never cleared, so names already passed need no
        // second look.
        while (!next && nextToMake_ < names_.size()) {
            if (!made_[nextToMake_]) next = &names_[nextToMake_];
            ++nextToMake_;
        }
        if (!next) return false;
        make(*next);
    }
    return true;
}

int WebAudio::ready(core::Clip clip) {
    if (!clip || !engine_) return 0;
    const std::string& name = engine_->clipName(clip);
    if (!make(name)) return 0;
    // make has just found the name, so the search lands exactly on it; the first name gives 1,
    // leaving 0 to mean no clip.
    return static_cast<int>(std::lower_bound(names_.begin(), names_.end(), name) - names_.begin()) +
           1;
}

void WebAudio::playOneShot(int source, core::Clip clip, float volume) {
    if (int id = ready(clip)) page_play(source, id, volume, 0, 1);
}

void WebAudio::play(int source, core::Clip clip, float volume, bool loop) {
    // A source has one clip of its own at a time: playing again starts it over.
    int id = ready(clip);
    // Without a clip the source is stopped, or its previous sound would play on.
    if (id)
        page_play(source, id, volume, loop ? 1 : 0, 0);
    else
        page_stop(source);
}

void WebAudio::stop(int source) {
    page_stop(source);
}

void WebAudio::pause(int source) {
    // Nothing resumes a paused source (playing again starts it over), so it is silenced.
    page_stop(source);
}

void WebAudio::setVolume(int source, float volume) {
    page_volume(source, volume);
}

double WebAudio::clipSeconds(core::Clip clip) const {
    if (!clip || !engine_) return 0;
    const std::string& name = engine_->clipName(clip);
    return bank_->has(name) ? bank_->seconds(name) : 0.0;
}

void WebAudio::setMasterVolume(float volume) {
    page_master(volume < 0 ? 0 : (volume > 1 ? 1 : volume));
}

}  // namespace platform::web
