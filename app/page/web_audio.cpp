#include "app/page/web_audio.h"

#include <emscripten.h>

#include <algorithm>
#include <exception>
#include <filesystem>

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

WebAudio::WebAudio(const std::string& dataDir, core::Log& log)
    : log_(log), dataDir_(dataDir), names_(synth::SoundBank::namesIn(dataDir)) {
    made_.assign(names_.size(), false);
    read_.assign(names_.size(), Read::No);
}

bool WebAudio::recipe(std::size_t i) const {
    if (read_[i] == Read::No) {
        read_[i] = Read::Broken;
        try {
            // Both folders are looked in, so that a name taken twice is refused as the
            // desktop's bank refuses it.
            for (bool music : {false, true}) {
                std::string file =
                    dataDir_ + (music ? "/music/" : "/sounds/") + names_[i] + ".json";
                std::error_code ec;
                if (std::filesystem::is_regular_file(file, ec)) bank_.addRecipe(file, music);
            }
            if (bank_.has(names_[i])) read_[i] = Read::Yes;
        } catch (const std::exception& e) {
            log_.line(std::string("sound recipes: ") + e.what() + "; the page plays it not");
        }
    }
    return read_[i] == Read::Yes;
}

namespace {
// Notes of a tune rendered between two looks at the clock: one note is a few milliseconds
// on a slow phone, and the budget is looked at after each.
constexpr std::size_t kNotesPerPiece = 1;
}  // namespace

bool WebAudio::make(const std::string& name, bool whole) {
    auto it = std::lower_bound(names_.begin(), names_.end(), name);
    if (it == names_.end() || *it != name) return false;
    auto i = static_cast<std::size_t>(it - names_.begin());
    if (made_[i]) return true;
    if (!whole && read_[i] == Read::No) {
        // Reading the recipe is a piece of its own: the budget is looked at before rendering.
        if (!recipe(i)) made_[i] = true;
        return false;
    }
    if (!recipe(i)) {
        made_[i] = true;
        return false;
    }
    try {
        if (!whole && !bank_.renderSome(name, kNotesPerPiece)) return false;
        made_[i] = true;
        const synth::Pcm& pcm = bank_.pcm(name);
        page_add_clip(static_cast<int>(i) + 1, pcm.samples.data(),
                      static_cast<int>(pcm.samples.size()), pcm.sampleRate,
                      static_cast<int>(pcm.loopStart));
    } catch (const std::exception& e) {
        made_[i] = true;
        log_.line("sound '" + name + "': " + e.what());
        return false;
    }
    return true;
}

int WebAudio::number(core::Clip clip) const {
    if (!clip || !engine_) return 0;
    const std::string& name = engine_->clipName(clip);
    auto it = std::lower_bound(names_.begin(), names_.end(), name);
    return it != names_.end() && *it == name ? static_cast<int>(it - names_.begin()) + 1 : 0;
}

bool WebAudio::made(core::Clip clip) const {
    int n = number(clip);
    return n > 0 && made_[static_cast<std::size_t>(n - 1)];
}

void WebAudio::startWaiting() {
    for (auto it = waiting_.begin(); it != waiting_.end();) {
        if (!made(it->clip)) {
            ++it;
            continue;
        }
        page_play(it->source, number(it->clip), it->volume, it->loop ? 1 : 0, 0);
        it = waiting_.erase(it);
    }
}

bool WebAudio::makeSome(double budgetMs) {
    double start = emscripten_get_now();
    startWaiting();
    while (emscripten_get_now() - start < budgetMs) {
        // What a source waits for first, then the scene's own clips, then the rest of the bank.
        const std::string* next = nullptr;
        for (const Waiting& w : waiting_)
            if (!next) next = &engine_->clipName(w.clip);
        if (engine_)
            for (int c = 0; !next; ++c) {
                const std::string& name = engine_->clipName(core::Clip{c});
                if (name.empty()) break;
                if (number(core::Clip{c}) && !made(core::Clip{c})) next = &name;
            }
        while (!next && nextToMake_ < names_.size()) {
            if (!made_[nextToMake_]) next = &names_[nextToMake_];
            ++nextToMake_;
        }
        if (!next) return false;
        // A tune comes in pieces over several pictures, so no picture waits for a whole one.
        if (make(*next, false)) startWaiting();
    }
    return true;
}

void WebAudio::playOneShot(int source, core::Clip clip, float volume) {
    int n = number(clip);
    if (!n) return;
    // Before the first picture nothing waits for a clip; a late one-shot would mean nothing.
    if (!made(clip) && (!shown_ || !make(engine_->clipName(clip), true))) return;
    page_play(source, n, volume, 0, 1);
}

void WebAudio::play(int source, core::Clip clip, float volume, bool loop) {
    // A source has one clip of its own at a time: playing again starts it over.
    dropWaiting(source);
    int n = number(clip);
    if (n && made(clip)) {
        page_play(source, n, volume, loop ? 1 : 0, 0);
        return;
    }
    page_stop(source);
    if (n) waiting_.push_back({source, clip, volume, loop});
}

void WebAudio::dropWaiting(int source) {
    waiting_.erase(std::remove_if(waiting_.begin(), waiting_.end(),
                                  [source](const Waiting& w) { return w.source == source; }),
                   waiting_.end());
}

void WebAudio::stop(int source) {
    dropWaiting(source);
    page_stop(source);
}

void WebAudio::pause(int source) {
    // Nothing resumes a paused source (playing again starts it over), so it is silenced.
    stop(source);
}

void WebAudio::setVolume(int source, float volume) {
    for (Waiting& w : waiting_)
        if (w.source == source) w.volume = volume;
    page_volume(source, volume);
}

double WebAudio::clipSeconds(core::Clip clip) const {
    int n = number(clip);
    if (!n || !recipe(static_cast<std::size_t>(n - 1))) return 0;
    return bank_.seconds(names_[static_cast<std::size_t>(n - 1)]);
}

void WebAudio::setMasterVolume(float volume) {
    page_master(volume < 0 ? 0 : (volume > 1 ? 1 : volume));
}

}  // namespace platform::web
