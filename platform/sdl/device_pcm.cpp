#include "platform/sdl/device_pcm.h"

#include <cmath>

#include "platform/sdl/sdl_handles.h"

namespace platform::sdl {

bool convertForDevice(const synth::Pcm& pcm, const DeviceFormat& device, DeviceClip& out) {
    out.bytes.clear();
    out.loopStartByte = 0;
    if (pcm.samples.empty() || pcm.sampleRate <= 0) return true;
    if (device.format == AUDIO_S16SYS && device.channels == 1 &&
        device.frequency == pcm.sampleRate) {
        // The device takes our samples as they are.
        const auto* bytes = reinterpret_cast<const Uint8*>(pcm.samples.data());
        out.bytes.assign(bytes, bytes + pcm.samples.size() * sizeof(std::int16_t));
        out.loopStartByte =
            pcm.loopStart < pcm.samples.size() ? pcm.loopStart * sizeof(std::int16_t) : 0;
        return true;
    }
    AudioStreamPtr stream(SDL_NewAudioStream(AUDIO_S16SYS, 1, pcm.sampleRate, device.format,
                                             static_cast<Uint8>(device.channels),
                                             device.frequency));
    if (!stream) return false;
    if (SDL_AudioStreamPut(stream.get(), pcm.samples.data(),
                           static_cast<int>(pcm.samples.size() * sizeof(std::int16_t))) != 0 ||
        SDL_AudioStreamFlush(stream.get()) != 0)
        return false;
    out.bytes.resize(static_cast<std::size_t>(SDL_AudioStreamAvailable(stream.get())));
    int got =
        SDL_AudioStreamGet(stream.get(), out.bytes.data(), static_cast<int>(out.bytes.size()));
    if (got < 0) return false;
    std::size_t frame = static_cast<std::size_t>(device.frameBytes());
    out.bytes.resize(static_cast<std::size_t>(got) / frame * frame);
    if (pcm.loopStart > 0 && pcm.loopStart < pcm.samples.size()) {
        double at = static_cast<double>(pcm.loopStart) * device.frequency / pcm.sampleRate;
        std::size_t byte = static_cast<std::size_t>(std::llround(at)) * frame;
        out.loopStartByte = byte < out.bytes.size() ? byte : 0;
    }
    return true;
}

}  // namespace platform::sdl
