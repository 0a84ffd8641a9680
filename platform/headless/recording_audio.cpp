/*
 * Each sound call becomes an Event stamped with the time last given to update() and goes through
 * push() into one bounded list; nothing is played.
 */
#include "platform/headless/recording_audio.h"

namespace platform {

void RecordingAudio::push(Event e) {
    // A full list drops its older half at once, so at the default capacity of 65536 the newest
    // 32768 events stay, in order.
    if (events_.size() >= capacity_)
        events_.erase(events_.begin(),
                      events_.begin() + static_cast<std::ptrdiff_t>(capacity_ / 2));
    events_.push_back(e);
}

void RecordingAudio::playOneShot(int source, core::Clip clip, float volume) {
    push({now_, Kind::OneShot, source, clip.id, volume, false});
}

void RecordingAudio::play(int source, core::Clip clip, float volume, bool loop) {
    push({now_, Kind::Play, source, clip.id, volume, loop});
}

void RecordingAudio::stop(int source) {
    push({now_, Kind::Stop, source, -1, 0, false});
}

void RecordingAudio::pause(int source) {
    push({now_, Kind::Pause, source, -1, 0, false});
}

void RecordingAudio::setVolume(int source, float volume) {
    push({now_, Kind::Volume, source, -1, volume, false});
}

double RecordingAudio::clipSeconds(core::Clip clip) const {
    return lengthOf ? lengthOf(clip) : 1.0;
}

}  // namespace platform
