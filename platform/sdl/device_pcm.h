#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

#include "platform/synth/pcm.h"

namespace platform::sdl {

// The sound device's sample format.
struct DeviceFormat {
    int frequency = 44100;
    SDL_AudioFormat format = AUDIO_S16SYS;
    int channels = 1;
    int frameBytes() const { return SDL_AUDIO_BITSIZE(format) / 8 * channels; }
};

// A clip in the device's format, ready for the mixer as it is.
struct DeviceClip {
    std::vector<std::int16_t> samples;  // the synthesiser's own, when the device takes them
    std::vector<Uint8> converted;       // otherwise
    std::size_t loopStartByte = 0;      // where a repeat carries on, on a frame boundary

    Uint8* data() {
        return samples.empty() ? converted.data() : reinterpret_cast<Uint8*>(samples.data());
    }
    std::size_t size() const {
        return samples.empty() ? converted.size() : samples.size() * sizeof(std::int16_t);
    }
};

// Takes the clip over, converting it where the device wants another format. False when SDL
// cannot convert between the two.
bool convertForDevice(synth::Pcm&& pcm, const DeviceFormat& device, DeviceClip& out);

}  // namespace platform::sdl
