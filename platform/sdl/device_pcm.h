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

// A clip converted to the device's format, ready for the mixer as it is.
struct DeviceClip {
    std::vector<Uint8> bytes;
    std::size_t loopStartByte = 0;  // where a repeat carries on, on a frame boundary
};

// False when SDL cannot convert between the two formats.
bool convertForDevice(const synth::Pcm& pcm, const DeviceFormat& device, DeviceClip& out);

}  // namespace platform::sdl
