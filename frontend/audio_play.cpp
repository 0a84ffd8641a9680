#include "frontend/audio_play.h"

#include "core/registry.h"

namespace frontend {

void AudioPlay::onEnable() {
    startRoutine(audioPlay());
}

core::Routine AudioPlay::audioPlay() {
    for (;;) {
        if (audioS) audioS->play();
        co_await wait(time);
    }
}

void AudioPlay::describe(core::Registry& registry) {
    registry.add<AudioPlay>("AudioPlay")
        .field("audioS", &AudioPlay::audioS)
        .field("time", &AudioPlay::time);
}

}  // namespace frontend
