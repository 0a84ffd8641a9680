#include "core/audio.h"

#include "core/engine.h"
#include "core/object.h"

namespace core {

void AudioSource::playOneShot(Clip c) {
    if (!engine_ || !c) return;
    engine_->audio().playOneShot(id_, c, volume);
}

void AudioSource::play() {
    delayedAt_ = -1;
    if (!engine_ || !clip) return;
    engine_->audio().play(id_, clip, volume, loop);
    playing_ = true;
    playStarted_ = engine_->preciseTime();
}

void AudioSource::playDelayed(float seconds) {
    if (!engine_) return;
    delayedAt_ = engine_->preciseTime() + (seconds > 0 ? seconds : 0);
    engine_->trackDelayedAudio(*this);
}

void AudioSource::pause() {
    delayedAt_ = -1;
    if (!engine_) return;
    engine_->audio().pause(id_);
    playing_ = false;
}

void AudioSource::stop() {
    delayedAt_ = -1;
    if (!engine_) return;
    if (playing_) engine_->audio().stop(id_);
    playing_ = false;
}

bool AudioSource::isPlaying() const {
    if (!playing_ || !engine_) return false;
    if (loop) return true;
    return engine_->preciseTime() - playStarted_ < engine_->audio().clipSeconds(clip);
}

void AudioSource::setVolume(float v) {
    volume = v < 0 ? 0 : (v > 1 ? 1 : v);
    if (engine_) engine_->audio().setVolume(id_, volume);
}

void AudioSource::onShown() {
    if (playOnShow) play();
}

void AudioSource::onHidden() {
    stop();
}

void AudioSource::tick(double now) {
    if (delayedAt_ >= 0 && now >= delayedAt_) play();
}

}  // namespace core
