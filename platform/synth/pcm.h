#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace synth {

// A rendered clip, ready for any audio backend.
struct Pcm {
    int sampleRate = 44100;
    std::vector<std::int16_t> samples;  // mono
    // Where a looping clip carries on after its last sample; music may have an intro that
    // plays once, so this is not always 0.
    std::size_t loopStart = 0;

    double seconds() const {
        return sampleRate > 0 ? static_cast<double>(samples.size()) / sampleRate : 0.0;
    }
};

}  // namespace synth
