#pragma once

// The game's own little synthesiser. Every clip is described by a JSON recipe in data/sounds
// and rendered when the game first needs it, so no sample files ship with the game.
//
// A sound recipe:
//   { "about": "free text for whoever edits the file",
//     "length": 2.0,            seconds; optional for one-shots (then: end of the last voice)
//     "loop": true,             voices running past "length" carry on from the start
//     "normalise": 0.8,         optional: scale the mix so its loudest sample sits there
//     "gain": 1.0,              applied after normalising
//     "voices": [ VOICE, ... ] }
//
// A voice is one sound source (see toneKeys() for the timbre fields):
//   { "osc": "sine" | "square" | "triangle" | "saw" | "noise" | "pink",
//     "freq": 440 or "A4",      pitch; for "noise" the rate at which new values are drawn
//     "to": 220 or "A3",        pitch sweep target (exponential)
//     "slide": 0.1,             seconds the sweep takes (default: the whole voice)
//     "duty": 0.25,             square only
//     "start": 0.1, "length": 0.2,    seconds; the length includes the release
//     "env": { "attack": 0.005, "decay": 0.1, "sustain": 0.5, "release": 0.05 },
//     "vibrato": { "rate": 6, "depth": 0.3, "delay": 0.1 },   depth in semitones
//     "tremolo": { "rate": 30, "depth": 0.5 },                 depth 0..1
//     "filter": FILTER or [ FILTER, ... ],                     in series
//     "gain": 0.5, "seed": 7,
//     "repeat": { "count": 3, "every": 0.2, "pitch": -1, "gain": 0.8 } }
//           the voice again every 0.2 s, each time 1 semitone lower and 0.8 times as loud
//
// A filter:
//   { "type": "lowpass" | "highpass" | "bandpass"       (two-pole, with "q")
//           | "lowpass1" | "highpass1"                   (gentle one-pole)
//           | "formant",                                 (vowel-like, for voices)
//     "freq": 800, "to": 3000, "slide": 0.05, "q": 2,
//     "vowel": "a", "to": "o", "scale": 1.2 }            formant only; scale > 1: smaller throat

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/strict_json.h"
#include "platform/synth/pcm.h"

namespace synth {

// Anything wrong with a recipe or song; the message names the file and the place in it.
using RecipeError = core::ConfigError;

inline constexpr int kSampleRate = 44100;
// A typo such as "length": 1e9 must give a message, not an attempt to allocate days of audio.
inline constexpr double kMaxSeconds = 600;

// Samples in `seconds` at kSampleRate, rounded to the nearest one.
std::size_t samplesFor(double seconds);

// ---- Reading recipes -----------------------------------------------------------------------

// The address of a value: its file and its JSON pointer.
using Place = core::JsonPlace;

// One JSON object of a recipe, read field by field through the game's strict reader. Fields it
// was not told about are refused, so a typo ("lenght") is reported instead of quietly falling
// back to a default.
class Fields : public core::JsonFields {
  public:
    using core::JsonFields::JsonFields;
    // Hz as a number, or a note name such as "A4" or "F#3".
    double frequency(std::string_view key, std::optional<double> fallback) const;
};

// "A4" -> 440 Hz, "C#5", "Bb3"; octaves 0 to 9. Nothing when the text is not a note name.
std::optional<double> noteFrequency(std::string_view name);

// ---- What a recipe becomes -----------------------------------------------------------------

enum class Wave { Sine, Square, Triangle, Saw, Noise, Pink };

struct Envelope {
    double attack = 0.005;
    double decay = 0;
    double sustain = 1;
    double release = 0.01;  // the last part of the sounding, not added after it
};

struct Filter {
    enum class Kind { Lowpass, Highpass, Bandpass, Lowpass1, Highpass1, Formant };
    Kind kind = Kind::Lowpass;
    double freq = 1000;  // cutoff or centre, swept exponentially to `to`
    double to = 1000;
    double q = 0.707;
    char vowel = 'a';  // formant: swept linearly to toVowel
    char toVowel = 'a';
    double scale = 1;   // formant frequencies times this
    double slide = -1;  // seconds of the sweep; below 0: the whole sounding
};

// A slow sine that wobbles pitch (depth in semitones) or loudness (depth 0..1).
struct Wobble {
    double rate = 0;
    double depth = 0;
    double delay = 0;
};

// Everything about how a source sounds, apart from its pitch and timing.
struct Tone {
    Wave wave = Wave::Sine;
    double duty = 0.5;
    Envelope env;
    std::vector<Filter> filters;
    Wobble vibrato;
    Wobble tremolo;
    double gain = 1;
    std::uint32_t seed = 1;
};

// Frequency from `from` to `to` over `slide` seconds, then steady.
struct Pitch {
    double from = 0;
    double to = 0;
    double slide = 0;
};

// Timbre fields shared by sound voices and music instruments, plus the caller's own.
std::vector<std::string_view> toneKeys(std::initializer_list<std::string_view> more);
// Reads the timbre fields of `fields`.
Tone readTone(const Fields& fields, std::uint32_t defaultSeed);
// Whether a wave needs a pitch to sound at all.
bool needsPitch(Wave wave);

// Adds one sounding of `tone`, `seconds` long, into `mix` from sample `at`. Past the end of the
// mix it stops, or, given `wrapTo`, carries on from that sample so loops stay seamless.
void addTone(const Tone& tone, const Pitch& pitch, double seconds, double gain,
             std::vector<float>& mix, std::size_t at, std::optional<std::size_t> wrapTo);

// The finished clip: optional normalisation to a peak, gain, then a soft clip so that loud
// passages bend instead of wrapping around the int16 range.
Pcm finishMix(const std::vector<float>& mix, double normalise, double gain, std::size_t loopStart);

// finishMix a piece at a time, with exactly its samples: for a page, which has one thread for
// the game and the sound, so that finishing a long tune never stops a picture. The mix must
// outlive it.
class MixFinisher {
  public:
    MixFinisher(const std::vector<float>& mix, double normalise, double gain,
                std::size_t loopStart);
    // Does up to `samples` samples' more work (finding the peak, then converting); true once
    // take() is ready.
    bool step(std::size_t samples);
    // The finished clip; once, after step has returned true.
    Pcm take() { return std::move(pcm_); }

  private:
    const std::vector<float>& mix_;
    double normalise_;
    double scale_;
    bool peakFound_;
    float peak_ = 0;
    std::size_t done_ = 0;
    Pcm pcm_;
};

// ---- Sound effects -------------------------------------------------------------------------

struct Voice {
    Tone tone;
    Pitch pitch;  // slide 0: over the whole voice
    double start = 0;
    double length = 0;
    int count = 1;
    double every = 0;
    double pitchStep = 0;  // semitones per repeat
    double gainStep = 1;   // loudness factor per repeat

    double end() const { return start + (count - 1) * every + length; }
};

struct SoundRecipe {
    std::vector<Voice> voices;
    double length = 0;
    bool loop = false;
    double normalise = 0;  // 0 leaves the level as mixed
    double gain = 1;

    double seconds() const { return length; }
};

SoundRecipe parseSound(const nlohmann::json& recipe, const std::string& where);
Pcm renderSound(const SoundRecipe& recipe);
// `where` names the recipe (its file) in error messages.
Pcm renderSound(const nlohmann::json& recipe, const std::string& where);

}  // namespace synth
