/*
 * Plays the engine's sounds through SDL_mixer, with one entry of voices_ for each mixer channel,
 * under the same index. Until attach() supplies the engine that turns clip numbers into names,
 * requests are queued in early_ and then replayed in order. A source's own clip that isn't
 * rendered yet waits in waiting_ until collectClips() hands its buffer to the mixer and starts it.
 * update() has to run every frame, because it both collects finished clips and moves looping tunes
 * on to their repeating part.
 */
#include "platform/sdl/sdl_audio.h"

#include <algorithm>
#include <cmath>

#include "core/engine.h"
#include "core/log.h"
#include "platform/synth/sound_bank.h"

namespace platform::sdl {

namespace {

// The pool grows by doubling, 32 to 64 to 128, so the upper limit must be the first size times a
// power of two or the last doubling overshoots it.
constexpr int kFirstChannels = 32;
constexpr int kMostChannels = 128;

// Clamps to 0..1 before scaling to the mixer's 0..128, so 0.5 gives 64 and 1.7 gives 128.
int mixerVolume(float v) {
    float c = v < 0 ? 0 : (v > 1 ? 1 : v);
    return static_cast<int>(std::lround(c * MIX_MAX_VOLUME));
}

}  // namespace

SdlAudio::SdlAudio(const std::string& dataDir, core::Log& log) : log_(log) {
    // Reading every recipe first stops a broken one before any device is touched.
    synth::SoundBank bank = synth::SoundBank::fromFolder(dataDir);
    names_ = bank.names();
    dataDir_ = dataDir;
    for (const std::string& name : names_) {
        auto s = std::make_unique<Sound>();
        s->seconds = bank.seconds(name);
        seconds_.push_back(s->seconds);
        // The raw pointer stays good after the move below, since the Sound itself lives on the
        // heap and only its owner changes place.
        byName_.emplace(name, s.get());
        sounds_.push_back(std::move(s));
    }

    subsystem_ = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    // Our clips are mono at 44.1 kHz, so the mixer works in just that and SDL turns it into
    // whatever the hardware wants: the buffers stay half the size of stereo ones.
    if (subsystem_ && Mix_OpenAudioDevice(device_.frequency, device_.format, device_.channels, 1024,
                                          nullptr, 0) == 0) {
        open_ = true;
        int freq = 0, channels = 0;
        Uint16 format = 0;
        Mix_QuerySpec(&freq, &format, &channels);
        // Clips are rendered to the format the mixer reports, not the one asked for, because raw
        // chunks are played without conversion.
        device_ = {freq, format, channels};
        Mix_AllocateChannels(kFirstChannels);
        voices_.resize(kFirstChannels);
    } else {
        log_.line(std::string("audio: no sound device (") + SDL_GetError() + "), playing silent");
    }
}

void SdlAudio::collectClips() {
    if (!rendering_) return;
    for (std::size_t i = 0; i < sounds_.size(); ++i) {
        Sound& s = *sounds_[i];
        DeviceClip clip;
        bool ok = false;
        if (s.ready || !rendering_->take(i, clip, ok)) continue;
        // Set for a failed clip too, so that requests waiting for it are dropped below instead of
        // waiting on.
        s.ready = true;
        if (!ok) {
            log_.line("audio: clip '" + names_[i] + "' cannot be made for the device");
            continue;
        }
        s.pcm = std::move(clip);
        if (s.pcm.size() == 0) continue;
        // The chunk borrows these bytes without copying them, so the clip must already be in its
        // final place and must not be changed afterwards.
        s.whole.reset(Mix_QuickLoad_RAW(s.pcm.data(), static_cast<Uint32>(s.pcm.size())));
        // With 1000 bytes and a loop start at 400, whole covers all 1000 and repeat the last 600.
        // A loop start of 0 leaves repeat empty, and whole then loops by itself.
        if (s.pcm.loopStartByte > 0)
            s.repeat.reset(
                Mix_QuickLoad_RAW(s.pcm.data() + s.pcm.loopStartByte,
                                  static_cast<Uint32>(s.pcm.size() - s.pcm.loopStartByte)));
    }
    if (rendering_->allTaken()) rendering_.reset();
    // What was asked for before its clip was ready starts now, as if it had just been asked.
    for (std::size_t w = 0; w < waiting_.size();) {
        // A copy, because the erase below would leave a reference pointing at the next entry.
        // After an erase w stays put, as the next entry has slid into its place.
        const Waiting q = waiting_[w];
        if (!q.sound->ready) {
            ++w;
            continue;
        }
        waiting_.erase(waiting_.begin() + static_cast<std::ptrdiff_t>(w));
        if (q.sound->whole) startOwn(q.source, *q.sound, q.volume, q.loop);
    }
}

void SdlAudio::startLoading() {
    if (!open_ || started_) return;
    started_ = true;
    rendering_ = std::make_unique<ClipRenderer>(dataDir_, names_, seconds_, device_);
}

void SdlAudio::finishLoading() {
    startLoading();
    if (!rendering_) return;
    rendering_->waitAll();
    collectClips();
}

SdlAudio::~SdlAudio() {
    rendering_.reset();
    if (open_) {
        // Channels are halted before their chunks are freed, so the mixer thread is no longer
        // reading them.
        Mix_HaltChannel(-1);
        // The chunks point into buffers of ours; they go before the device does.
        byName_.clear();
        sounds_.clear();
        Mix_CloseAudio();
    }
    if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudio::attach(const core::Engine& engine) {
    if (engine_ == &engine) return;
    // Set before the replay below, otherwise each replayed call would queue itself again.
    engine_ = &engine;
    // Clip numbers belong to one engine, so what was resolved for the former one no longer holds.
    byClip_.clear();
    resolved_.clear();
    std::vector<Request> early;
    early.swap(early_);
    for (const Request& r : early) {
        switch (r.kind) {
            case Request::OneShot:
                playOneShot(r.source, r.clip, r.volume);
                break;
            case Request::Play:
                play(r.source, r.clip, r.volume, r.loop);
                break;
            case Request::Stop:
                stop(r.source);
                break;
            case Request::Pause:
                pause(r.source);
                break;
            case Request::Volume:
                setVolume(r.source, r.volume);
                break;
        }
    }
}

const SdlAudio::Sound* SdlAudio::soundOf(core::Clip clip) const {
    if (!clip || !engine_) return nullptr;
    auto i = static_cast<std::size_t>(clip.id);
    if (i >= byClip_.size()) {
        byClip_.resize(i + 1, nullptr);
        resolved_.resize(i + 1, false);
    }
    // A separate flag tells "not looked up yet" from "no such sound", so an unknown name is also
    // searched for only once.
    if (!resolved_[i]) {
        resolved_[i] = true;
        auto it = byName_.find(engine_->clipName(clip));
        byClip_[i] = it == byName_.end() ? nullptr : it->second;
    }
    return byClip_[i];
}

// Returns a channel whose voice has been reset, or -1 when all are busy. The caller fills in
// source and oneShot itself.
int SdlAudio::freeChannel() {
    for (std::size_t c = 0; c < voices_.size(); ++c)
        if (!Mix_Playing(static_cast<int>(c))) {
            voices_[c] = Voice{};
            return static_cast<int>(c);
        }
    if (voices_.size() < static_cast<std::size_t>(kMostChannels)) {
        int first = static_cast<int>(voices_.size());
        // With all 32 busy, both sides grow to 64 and channel 32, the first new one, is returned.
        voices_.resize(voices_.size() * 2);
        Mix_AllocateChannels(static_cast<int>(voices_.size()));
        return first;
    }
    if (!warnedFull_) {
        warnedFull_ = true;
        log_.line("audio: every channel is busy; a sound is dropped");
    }
    return -1;
}

void SdlAudio::startOn(int channel, const Sound& s, float volume, bool loop) {
    Voice& v = voices_[static_cast<std::size_t>(channel)];
    v.sound = &s;
    // With a repeat part, the whole clip plays through once and update() then starts the repeat.
    // Otherwise the mixer loops the whole clip itself (-1) or plays it once (0).
    v.repeatNext = loop && s.repeat;
    // A channel keeps its volume from one sound to the next, so it is set anew for each start.
    Mix_Volume(channel, mixerVolume(volume));
    Mix_PlayChannel(channel, s.whole.get(), loop && !s.repeat ? -1 : 0);
}

void SdlAudio::playOneShot(int source, core::Clip clip, float volume) {
    if (!engine_) return early_.push_back({Request::OneShot, source, clip, volume, false});
    const Sound* s = soundOf(clip);
    // A one-shot whose clip is still being made would come too late to mean anything.
    if (!open_ || !s || !s->whole) return;
    int c = freeChannel();
    if (c < 0) return;
    voices_[static_cast<std::size_t>(c)].source = source;
    // Keeps a later play() of the same source from cutting this sound off; stop() still ends it.
    voices_[static_cast<std::size_t>(c)].oneShot = true;
    startOn(c, *s, volume, false);
}

void SdlAudio::play(int source, core::Clip clip, float volume, bool loop) {
    if (!engine_) return early_.push_back({Request::Play, source, clip, volume, loop});
    if (!open_) return;
    // A source has one clip of its own at a time: playing again starts it over.
    dropWaiting(source);
    for (std::size_t i = 0; i < voices_.size(); ++i)
        if (voices_[i].source == source && !voices_[i].oneShot) {
            Mix_HaltChannel(static_cast<int>(i));
            voices_[i] = Voice{};
        }
    // Looked up only after the old sound is halted, so asking for an unknown clip still silences
    // the source.
    const Sound* s = soundOf(clip);
    if (!s) return;
    if (!s->ready) {
        waiting_.push_back({source, s, volume, loop});
        return;
    }
    if (s->whole) startOwn(source, *s, volume, loop);
}

void SdlAudio::startOwn(int source, const Sound& s, float volume, bool loop) {
    int c = freeChannel();
    if (c < 0) return;
    voices_[static_cast<std::size_t>(c)].source = source;
    startOn(c, s, volume, loop);
}

void SdlAudio::dropWaiting(int source) {
    waiting_.erase(std::remove_if(waiting_.begin(), waiting_.end(),
                                  [source](const Waiting& w) { return w.source == source; }),
                   waiting_.end());
}

void SdlAudio::stop(int source) {
    if (!engine_) return early_.push_back({Request::Stop, source, {}, 0, false});
    dropWaiting(source);
    for (std::size_t i = 0; i < voices_.size(); ++i)
        if (voices_[i].source == source) {
            Mix_HaltChannel(static_cast<int>(i));
            voices_[i] = Voice{};
        }
}

void SdlAudio::pause(int source) {
    if (!engine_) return early_.push_back({Request::Pause, source, {}, 0, false});
    dropWaiting(source);
    for (std::size_t i = 0; i < voices_.size(); ++i)
        if (voices_[i].source == source) {
            Mix_Pause(static_cast<int>(i));
            // An intro that ran out just before the pause would otherwise have its repeat started
            // by the next update().
            voices_[i].repeatNext = false;
        }
}

void SdlAudio::setVolume(int source, float volume) {
    if (!engine_) return early_.push_back({Request::Volume, source, {}, volume, false});
    // A clip still waiting takes the new volume too, and starts with it.
    for (Waiting& w : waiting_)
        if (w.source == source) w.volume = volume;
    for (std::size_t i = 0; i < voices_.size(); ++i)
        if (voices_[i].source == source) Mix_Volume(static_cast<int>(i), mixerVolume(volume));
}

// Lengths come from the recipes, so they are known before rendering and without a device. An
// unknown clip, or a call before attach(), gives 0.
double SdlAudio::clipSeconds(core::Clip clip) const {
    const Sound* s = soundOf(clip);
    return s ? s->seconds : 0.0;
}

void SdlAudio::update(double) {
    collectClips();
    // A tune with an intro: once the intro is over, its repeating part takes over the channel.
    for (std::size_t i = 0; i < voices_.size(); ++i) {
        Voice& v = voices_[i];
        if (v.repeatNext && v.sound && !Mix_Playing(static_cast<int>(i))) {
            v.repeatNext = false;
            // Starting the repeat leaves the channel's volume alone, so a setVolume() made during
            // the intro carries over.
            Mix_PlayChannel(static_cast<int>(i), v.sound->repeat.get(), -1);
        }
    }
}

void SdlAudio::setMasterVolume(float volume) {
    // Kept even without a device, so masterVolume() still answers with the clamped value.
    master_ = volume < 0 ? 0 : (volume > 1 ? 1 : volume);
    if (open_) Mix_MasterVolume(mixerVolume(master_));
}

}  // namespace platform::sdl
