/*
 * Brings a synthesised clip into the device's sample format: the samples are moved over when the
 * formats agree, otherwise an SDL audio stream converts them into a byte buffer. Either way the
 * loop start is turned from a sample index into a byte offset.
 */
#include "platform/sdl/device_pcm.h"

#include <cmath>

#include "platform/sdl/sdl_handles.h"

namespace platform::sdl {

bool convertForDevice(synth::Pcm&& pcm, const DeviceFormat& device, DeviceClip& out) {
    out = DeviceClip{};
    // A clip without samples counts as converted and leaves out empty.
    if (pcm.samples.empty() || pcm.sampleRate <= 0) return true;
    if (device.format == AUDIO_S16SYS && device.channels == 1 &&
        device.frequency == pcm.sampleRate) {
        // The device takes our samples as they are: no copy, no conversion.
        if (pcm.loopStart < pcm.samples.size())
            out.loopStartByte = pcm.loopStart * sizeof(std::int16_t);
        out.samples = std::move(pcm.samples);
        return true;
    }
    AudioStreamPtr stream(SDL_NewAudioStream(AUDIO_S16SYS, 1, pcm.sampleRate, device.format,
                                             static_cast<Uint8>(device.channels),
                                             device.frequency));
    if (!stream) return false;
    // The flush releases what the stream holds back while waiting for more input, so the size
    // asked for next covers the whole clip.
    if (SDL_AudioStreamPut(stream.get(), pcm.samples.data(),
                           static_cast<int>(pcm.samples.size() * sizeof(std::int16_t))) != 0 ||
        SDL_AudioStreamFlush(stream.get()) != 0)
        return false;
    out.converted.resize(static_cast<std::size_t>(SDL_AudioStreamAvailable(stream.get())));
    int got = SDL_AudioStreamGet(stream.get(), out.converted.data(),
                                 static_cast<int>(out.converted.size()));
    if (got < 0) return false;
    std::size_t frame = static_cast<std::size_t>(device.frameBytes());
    // Only whole frames are kept: 4102 bytes at 4 bytes a frame become 4100.
    out.converted.resize(static_cast<std::size_t>(got) / frame * frame);
    if (pcm.loopStart > 0 && pcm.loopStart < pcm.samples.size()) {
        double at = static_cast<double>(pcm.loopStart) * device.frequency / pcm.sampleRate;
        // Rounding to a frame before multiplying keeps the offset on a frame boundary: sample 1000
        // at 22050 Hz becomes frame 2000 at 44100 Hz, byte 8000 with 4-byte frames.
        std::size_t byte = static_cast<std::size_t>(std::llround(at)) * frame;
        out.loopStartByte = byte < out.converted.size() ? byte : 0;
    }
    return true;
}

}  // namespace platform::sdl
