/*
 * Turns JSON recipes into 16-bit clips. parseSound reads the voices through Fields, which reports
 * a bad value with its place, and renderSound hands each repeat of a voice to addTone. There an
 * Oscillator fills a block, the filters, envelope and tremolo shape it in that order, and the
 * result is added to a float mix, which a MixFinisher scales and rounds to samples. The stages
 * carry state from block to block, so the blocks of a sounding must be made in order from the
 * first.
 */
#include "platform/synth/synth.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>

#include <nlohmann/json.hpp>

#include "core/number_text.h"

namespace synth {

using json = nlohmann::json;

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kMaxHz = 20000;
// Filters and oscillators misbehave right at Nyquist; nothing audible happens up there anyway.
constexpr double kTopHz = kSampleRate * 0.45;
constexpr double kSecondsPerSample = 1.0 / kSampleRate;

std::string num(double v) {
    return core::shortNumber(v);
}

// sin(2*pi*p) for p in [0, 1). A polynomial is several times faster than std::sin and far more
// accurate than 16-bit output can show, which matters because every clip is made at start-up.
inline double sinTurns(double p) {
    // Folds the angle to within a quarter turn of zero, where the series is accurate: p = 0.3
    // becomes 0.2 and p = 0.7 becomes -0.2, which have the same sines.
    double x = p < 0.5 ? p : p - 1.0;  // [-0.5, 0.5)
    if (x > 0.25) {
        x = 0.5 - x;
    } else if (x < -0.25) {
        x = -0.5 - x;
    }
    double y = x * (2 * kPi);
    double y2 = y * y;
    return y * (1 + y2 * (-1.0 / 6 + y2 * (1.0 / 120 + y2 * (-1.0 / 5040 + y2 / 362880))));
}

// Takes off one turn at most, so p must be below 2 for the result to be back in [0, 1). The
// advance that steps gives a sample is capped at 0.5, which keeps phase plus advance below 1.5.
inline double wrapTurn(double p) {
    return p >= 1 ? p - 1 : p;
}

// Smooths the step of a hard-edged wave (saw, square) so high notes do not alias into hiss.
inline double polyBlep(double t, double dt) {
    // t is the phase since the step and dt the advance per sample, so only samples within one
    // advance of the step are changed. At t = 0 the result is -1, which puts a wave that has just
    // jumped from -1 to 1 at the midpoint 0; by t = dt the correction has faded to 0.
    if (t < dt) {
        double x = t / dt;
        return x + x - x * x - 1;
    }
    if (t > 1 - dt) {
        double x = (t - 1) / dt;
        return x * x + x + x + 1;
    }
    return 0;
}

// Our own noise so that a recipe sounds the same on every machine and every run, whatever the
// game's random source is doing.
class NoiseSource {
  public:
    // Scrambles the seed first, so that neighbouring seeds do not start with similar noise.
    explicit NoiseSource(std::uint32_t seed) {
        std::uint32_t h = seed + 0x9e3779b9u;
        h ^= h >> 16;
        h *= 0x85ebca6bu;
        h ^= h >> 13;
        h *= 0xc2b2ae35u;
        h ^= h >> 16;
        // A xorshift state of 0 would stay 0 for good, so that one value is replaced.
        state_ = h != 0 ? h : 0x6d2b79f5u;
    }
    // Uniform in [-1, 1).
    double next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        // Uses the top 24 bits of the state: 0 gives -1, and 16777215 gives just under 1.
        return static_cast<double>(state_ >> 8) * (2.0 / 16777216.0) - 1.0;
    }

  private:
    std::uint32_t state_;
};

// Sources are rendered a block at a time: each stage then runs a tight loop over the block with
// its state in registers, which is what keeps start-up rendering quick.
constexpr std::size_t kBlock = 256;

// Makes the raw wave of one sounding, before filters and loudness. Phase, slide, vibrato and noise
// all live in the object, so each sounding needs a fresh one and consecutive fill calls join up
// without a seam.
class Oscillator {
  public:
    Oscillator(const Tone& tone, const Pitch& pitch)
        : wave_(tone.wave),
          duty_(tone.duty),
          freq_(pitch.from),
          target_(pitch.to),
          noise_(tone.seed) {
        if (pitch.from > 0 && pitch.to > 0 && pitch.to != pitch.from) {
            // At least one sample, so that the exponent below does not divide by 0 when the slide
            // rounds to nothing.
            slideLeft_ = std::max<std::size_t>(1, samplesFor(pitch.slide));
            // The same ratio every sample makes the slide even to the ear. From 220 to 880 in 4
            // samples the ratio is the fourth root of 4, about 1.414, giving 220, 311, 440, 622
            // and then 880.
            step_ = std::pow(pitch.to / pitch.from, 1.0 / static_cast<double>(slideLeft_));
        }
        if (tone.vibrato.rate > 0 && tone.vibrato.depth > 0) {
            // Depth is in semitones. A depth of 1 gives 0.059, a swing of about 5.9 % either way;
            // the limit of 12 set in readTone gives 1, a swing between 0 and double the frequency.
            vibDepth_ = std::pow(2.0, tone.vibrato.depth / 12) - 1;
            vibStep_ = tone.vibrato.rate * kSecondsPerSample;
            vibWait_ = samplesFor(tone.vibrato.delay);
        }
        // Drawn whatever the wave is, so unpitched noise starts from the second value of its
        // source. Dropping or moving this draw would change how noise recipes sound.
        held_ = noise_.next();
    }

    // m may be at most kBlock, the size of dt. The loops run on a local copy of the phase, which
    // is written back at the end for the next block.
    void fill(double* out, std::size_t m) {
        std::array<double, kBlock> dt;
        steps(dt.data(), m);
        double ph = phase_;
        switch (wave_) {
            case Wave::Sine:
                for (std::size_t j = 0; j < m; ++j) {
                    out[j] = sinTurns(ph);
                    ph = wrapTurn(ph + dt[j]);
                }
                break;
            case Wave::Triangle:
                for (std::size_t j = 0; j < m; ++j) {
                    // Reads a quarter turn ahead so that the triangle starts at 0 and rises: phase
                    // 0 gives 0, phase 0.25 gives 1 and phase 0.75 gives -1.
                    double t = wrapTurn(ph + 0.25);
                    out[j] = 1 - 4 * std::abs(t - 0.5);
                    ph = wrapTurn(ph + dt[j]);
                }
                break;
            case Wave::Saw:
                for (std::size_t j = 0; j < m; ++j) {
                    double t = wrapTurn(ph + 0.5);  // starts at 0, not at the step
                    out[j] = 2 * t - 1 - polyBlep(t, dt[j]);
                    ph = wrapTurn(ph + dt[j]);
                }
                break;
            case Wave::Square: {
                // dc is the mean of a pulse that is 1 for the duty and -1 for the rest. A duty of
                // 0.25 has a mean of -0.5, so taking it off leaves a wave between -0.5 and 1.5
                // that averages 0.
                const double duty = duty_, dc = 2 * duty_ - 1;
                for (std::size_t j = 0; j < m; ++j) {
                    double v = ph < duty ? 1.0 : -1.0;
                    v += polyBlep(ph, dt[j]);
                    // The falling edge is at phase duty. Adding 1 - duty moves it to 0, where
                    // polyBlep expects a step, and the minus sign is there because this step goes
                    // down.
                    v -= polyBlep(wrapTurn(ph + 1 - duty), dt[j]);
                    out[j] = v - dc;  // narrow pulses would otherwise carry a DC thump
                    ph = wrapTurn(ph + dt[j]);
                }
                break;
            }
            case Wave::Noise:
                if (freq_ > 0 || slideLeft_ > 0) {
                    // A pitch makes the noise hold each value that long: grainier, more 8-bit.
                    for (std::size_t j = 0; j < m; ++j) {
                        out[j] = held_;
                        ph += dt[j];
                        if (ph >= 1) {
                            ph -= 1;
                            held_ = noise_.next();
                        }
                    }
                } else {
                    for (std::size_t j = 0; j < m; ++j)
                        out[j] = noise_.next();
                }
                break;
            case Wave::Pink: {
                // Three smoothers with long, middling and short memories run on the same white
                // noise, and their sum gets weaker towards high frequencies, as pink noise does.
                // Their values are stored back after the loop, or every block would start with a
                // jump.
                double b0 = pink0_, b1 = pink1_, b2 = pink2_;
                for (std::size_t j = 0; j < m; ++j) {
                    double w = noise_.next();
                    b0 = 0.99765 * b0 + w * 0.0990460;
                    b1 = 0.96300 * b1 + w * 0.2965164;
                    b2 = 0.57000 * b2 + w * 1.0526913;
                    out[j] = (b0 + b1 + b2 + w * 0.1848) * kPinkLevel;
                }
                pink0_ = b0;
                pink1_ = b1;
                pink2_ = b2;
                break;
            }
        }
        phase_ = ph;
    }

  private:
    // Takes the fade from 0 to 1 in 0.15 s of samples.
    static constexpr double kVibFadeStep = 1.0 / (kSampleRate * 0.15);
    static constexpr std::size_t kVibEvery = 16;
    static constexpr double kPinkLevel = 0.16;  // about as loud as white noise

    // Phase advance of each sample of the block: the slide, then the vibrato on top.
    void steps(double* dt, std::size_t m) {
        for (std::size_t j = 0; j < m; ++j) {
            // Read before the slide moves on, so the first sample has the starting pitch.
            double f = freq_;
            if (slideLeft_ > 0) {
                freq_ *= step_;
                // Set rather than multiplied, so the rounding of many small steps leaves the final
                // pitch exact.
                if (--slideLeft_ == 0) freq_ = target_;
            }
            if (vibDepth_ > 0) {
                if (vibWait_ > 0) {
                    --vibWait_;
                } else {
                    // A vibrato is slow: working it out every few samples is plenty.
                    if (vibHold_-- == 0) {
                        // The counter was 0 and the decrement has just wrapped it to the largest
                        // size_t; this line puts it right, so each factor serves 16 samples.
                        vibHold_ = kVibEvery - 1;
                        // Fading the wobble in keeps a delayed vibrato from lurching into place.
                        vibFade_ = std::min(1.0, vibFade_ + kVibFadeStep * kVibEvery);
                        vibFactor_ = 1 + vibDepth_ * vibFade_ * sinTurns(vibPhase_);
                        vibPhase_ = wrapTurn(vibPhase_ + vibStep_ * kVibEvery);
                    }
                    f *= vibFactor_;
                }
            }
            // Half a turn per sample is the Nyquist limit, and the cap also lets wrapTurn manage
            // with a single subtraction.
            dt[j] = std::clamp(f * kSecondsPerSample, 1e-9, 0.5);
        }
    }

    Wave wave_;
    double duty_;
    double phase_ = 0;
    double freq_;
    double target_;
    double step_ = 1;
    std::size_t slideLeft_ = 0;
    double vibDepth_ = 0;
    double vibStep_ = 0;
    double vibPhase_ = 0;
    std::size_t vibWait_ = 0;
    double vibFade_ = 0;
    double vibFactor_ = 1;
    std::size_t vibHold_ = 0;
    NoiseSource noise_;
    double held_ = 0;
    double pink0_ = 0, pink1_ = 0, pink2_ = 0;
};

// Gives the loudness of sample i out of n, with all times counted in samples. The attack rises in
// a straight line and the decay falls in a curve to the sustain. The release is multiplied onto
// whichever of these is running, so a note too short to reach its sustain still fades from the
// level it has.
class EnvelopeCurve {
  public:
    EnvelopeCurve(const Envelope& e, std::size_t n)
        : attack_(e.attack * kSampleRate),
          decayEnd_(attack_ + e.decay * kSampleRate),
          perAttack_(attack_ > 0 ? 1 / attack_ : 0),
          perDecay_(e.decay > 0 ? 1 / (e.decay * kSampleRate) : 0),
          sustain_(e.sustain),
          n_(static_cast<double>(n)) {
        // A release longer than the note is cut to the note's length, so the fade begins at sample
        // 0 and not before it.
        double release = std::min(e.release * kSampleRate, n_);
        releaseFrom_ = n_ - release;
        perRelease_ = release > 0 ? 1 / release : 0;
        // A percussive envelope is silent once it has decayed to a zero sustain.
        audible_ = n;
        // From decayEnd_ on the level is 0, and addTone stops there to save work. A decay ending
        // at 100.5 leaves 101 samples, 0 to 100. The result cannot exceed n, because decayEnd_ is
        // below it.
        if (e.sustain <= 0 && decayEnd_ < n_) audible_ = static_cast<std::size_t>(decayEnd_) + 1;
    }

    std::size_t audible() const { return audible_; }

    double at(std::size_t i) const {
        double t = static_cast<double>(i);
        double level = sustain_;
        // With an attack of 0 this is false from the start, so the note begins at full level.
        if (t < attack_) {
            level = t * perAttack_;
        } else if (t < decayEnd_) {
            // Halfway through the decay y is 0.5, so a sustain of 0.5 gives 0.5 + 0.5 * 0.25 =
            // 0.625.
            double y = 1 - (t - attack_) * perDecay_;
            level = sustain_ + (1 - sustain_) * y * y;
        }
        if (t > releaseFrom_) {
            // Squared so the sound lands on zero gently instead of with a corner.
            double x = (n_ - t) * perRelease_;
            level *= x * x;
        }
        return level;
    }

  private:
    double attack_, decayEnd_, perAttack_, perDecay_, sustain_, n_;
    double releaseFrom_ = 0, perRelease_ = 0;
    std::size_t audible_ = 0;
};

// Gives a loudness factor between 1 - depth and 1: with a depth of 0.4 it falls to 0.6 half a turn
// in and comes back. next moves the delay and the phase on, so it must be called exactly once for
// each sample.
class Tremolo {
  public:
    explicit Tremolo(const Wobble& w)
        : depth_(w.depth), step_(w.rate * kSecondsPerSample), wait_(samplesFor(w.delay)) {}
    bool active() const { return depth_ > 0 && step_ > 0; }
    double next() {
        if (wait_ > 0) {
            --wait_;
            return 1;
        }
        // Starts at full loudness and dips, so the first beat is not swallowed.
        double dip = 0.5 * (1 - sinTurns(wrapTurn(phase_ + 0.25)));
        phase_ = wrapTurn(phase_ + step_);
        return 1 - depth_ * dip;
    }

  private:
    double depth_, step_;
    std::size_t wait_;
    double phase_ = 0;
};

// A filter with two samples of memory. set replaces the coefficients but leaves z1_ and z2_ alone,
// so a sweep can retune it in mid-sound without a break. Until set is called it passes its input
// through unchanged.
class Biquad {
  public:
    void set(Filter::Kind kind, double freq, double q) {
        // The clamp keeps w0 between 0 and pi, where its sine is above 0; with q above 0 too,
        // alpha is positive and the filter stays stable.
        double w0 = 2 * kPi * std::clamp(freq, 10.0, kTopHz) / kSampleRate;
        double c = std::cos(w0), alpha = std::sin(w0) / (2 * q);
        double a0 = 1 + alpha;
        switch (kind) {
            case Filter::Kind::Highpass:
                b0_ = (1 + c) / 2;
                b1_ = -(1 + c);
                b2_ = b0_;
                break;
            case Filter::Kind::Bandpass:
            case Filter::Kind::Formant:  // peak gain 1 whatever the width
                b0_ = alpha;
                b1_ = 0;
                b2_ = -alpha;
                break;
            default:
                b0_ = (1 - c) / 2;
                b1_ = 1 - c;
                b2_ = b0_;
                break;
        }
        // Dividing by a0 here, once for each tuning, spares run a division on every sample.
        b0_ /= a0;
        b1_ /= a0;
        b2_ /= a0;
        a1_ = -2 * c / a0;
        a2_ = (1 - alpha) / a0;
    }
    double run(double x) {
        double y = b0_ * x + z1_;
        z1_ = b1_ * x - a1_ * y + z2_;
        z2_ = b2_ * x - a2_ * y;
        return y;
    }

  private:
    double b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0, z1_ = 0, z2_ = 0;
};

// Rough formants of five vowels (Hz) and how loud each formant is.
std::array<double, 3> formantsOf(char vowel) {
    switch (vowel) {
        case 'e':
            return {530, 1840, 2480};
        case 'i':
            return {300, 2300, 3000};
        case 'o':
            return {570, 840, 2410};
        case 'u':
            return {320, 800, 2240};
        default:
            return {730, 1090, 2440};
    }
}
constexpr std::array<double, 3> kFormantGain = {1.0, 0.6, 0.25};
constexpr std::array<double, 3> kFormantWidth = {130, 170, 240};  // Hz
// A narrow band passes only a few harmonics, so a formant voice comes out faint without this.
constexpr double kFormantMakeup = 2.5;

// Runs one filter of a tone over a sounding, block by block, and moves its tuning along the sweep.
// The filter memory belongs to the object, so every sounding needs its own set.
class FilterRun {
  public:
    FilterRun(const Filter& design, std::size_t n) : design_(design) {
        // A negative slide means that no time was given, and the sweep then takes the whole
        // sounding.
        slideN_ = design.slide < 0 ? n : std::max<std::size_t>(1, samplesFor(design.slide));
        swept_ = design.kind == Filter::Kind::Formant ? design.vowel != design.toVowel
                                                      : design.freq != design.to;
    }

    // Filters buf, whose first sample is sample i0 of the sounding (a multiple of kBlock).
    void run(double* buf, std::size_t m, std::size_t i0) {
        // The test below allows one span beyond slideN_ so that the sweep lands on its target.
        // With slideN_ = 100 the filter is tuned at samples 0, 32, 64, 96 and 128, and only the
        // last of these reaches the end value. A filter that is not swept is tuned at sample 0
        // alone.
        for (std::size_t k = 0; k < m; k += kRetune) {
            std::size_t i = i0 + k;
            // Coefficients follow a sweep every few samples; per sample would cost trig for
            // nothing audible.
            if (i == 0 || (swept_ && i <= slideN_ + kRetune)) retune(i);
            runSpan(buf + k, std::min(kRetune, m - k));
        }
    }

  private:
    static constexpr std::size_t kRetune = 32;

    void runSpan(double* x, std::size_t m) {
        switch (design_.kind) {
            case Filter::Kind::Lowpass1:
                for (std::size_t j = 0; j < m; ++j)
                    x[j] = low_ += onePole_ * (x[j] - low_);
                break;
            case Filter::Kind::Highpass1:
                for (std::size_t j = 0; j < m; ++j) {
                    // low_ follows the slow part of the signal, and taking it away leaves the fast
                    // part.
                    low_ += onePole_ * (x[j] - low_);
                    x[j] -= low_;
                }
                break;
            case Filter::Kind::Formant:
                // The three bands run side by side, each on the same input, so x[j] is overwritten
                // only after all of them have read it. One after another, they would remove nearly
                // everything.
                for (std::size_t j = 0; j < m; ++j) {
                    double y = 0;
                    for (std::size_t b = 0; b < 3; ++b)
                        y += kFormantGain[b] * bands_[b].run(x[j]);
                    x[j] = y * kFormantMakeup;
                }
                break;
            default:
                for (std::size_t j = 0; j < m; ++j)
                    x[j] = bands_[0].run(x[j]);
                break;
        }
    }

    void retune(std::size_t i) {
        // Goes from 0 to 1 over the slide and stays at 1 after it.
        double u = std::min(1.0, static_cast<double>(i) / static_cast<double>(slideN_));
        if (design_.kind == Filter::Kind::Formant) {
            auto from = formantsOf(design_.vowel), to = formantsOf(design_.toVowel);
            for (std::size_t k = 0; k < 3; ++k) {
                double f = (from[k] + (to[k] - from[k]) * u) * design_.scale;
                // The width is scaled along with the frequency, so q does not depend on the scale:
                // the first formant of a plain 'a' has 730 / 130 = 5.6 at any setting.
                bands_[k].set(Filter::Kind::Formant, f, f / (kFormantWidth[k] * design_.scale));
            }
            return;
        }
        // Sweeps by equal ratios, as pitch is heard: from 400 to 1600 Hz it passes 800 halfway.
        // Both ends must be above 0, which Fields::frequency checks when the recipe is read.
        double f = design_.freq * std::pow(design_.to / design_.freq, u);
        if (design_.kind == Filter::Kind::Lowpass1 || design_.kind == Filter::Kind::Highpass1) {
            // The share of the gap to the input that low_ closes with each sample; the higher the
            // cutoff, the closer to 1.
            onePole_ = 1 - std::exp(-2 * kPi * std::min(f, kTopHz) / kSampleRate);
        } else {
            bands_[0].set(design_.kind, f, design_.q);
        }
    }

    Filter design_;
    std::size_t slideN_ = 1;
    bool swept_ = false;
    std::array<Biquad, 3> bands_{};
    double onePole_ = 1;
    double low_ = 0;
};

// Leaves levels up to 0.9 alone and bends anything louder towards 1, which it never passes, so the
// finished samples fit into 16 bits. The curve leaves the knee with a slope of 1, so there is no
// corner to hear. An input of 1.0 becomes 0.9 + 0.1 * tanh(1) = 0.976.
double softClip(double x) {
    constexpr double knee = 0.9;
    double a = std::abs(x);
    if (a <= knee) return x;
    double y = knee + (1 - knee) * std::tanh((a - knee) / (1 - knee));
    return x < 0 ? -y : y;
}

// ---- reading ---------------------------------------------------------------------------------

struct Named {
    std::string_view name;
    int value;
};

constexpr std::array<Named, 6> kWaves = {{{"sine", static_cast<int>(Wave::Sine)},
                                          {"square", static_cast<int>(Wave::Square)},
                                          {"triangle", static_cast<int>(Wave::Triangle)},
                                          {"saw", static_cast<int>(Wave::Saw)},
                                          {"noise", static_cast<int>(Wave::Noise)},
                                          {"pink", static_cast<int>(Wave::Pink)}}};

constexpr std::array<Named, 6> kFilterKinds = {
    {{"lowpass", static_cast<int>(Filter::Kind::Lowpass)},
     {"highpass", static_cast<int>(Filter::Kind::Highpass)},
     {"bandpass", static_cast<int>(Filter::Kind::Bandpass)},
     {"lowpass1", static_cast<int>(Filter::Kind::Lowpass1)},
     {"highpass1", static_cast<int>(Filter::Kind::Highpass1)},
     {"formant", static_cast<int>(Filter::Kind::Formant)}}};

// Turns the word under key into its value in the table, or fails with a list of the known words.
// Nothing is returned after fail, so this relies on fail throwing.
template <std::size_t N>
int lookup(const std::array<Named, N>& table, const Fields& f, std::string_view key,
           std::string_view what, std::optional<std::string> fallback) {
    std::string word = f.text(key, std::move(fallback));
    for (const Named& n : table) {
        if (n.name == word) return n.value;
    }
    std::vector<std::string_view> known;
    for (const Named& n : table)
        known.push_back(n.name);
    f.at(key).fail("unknown " + std::string(what) + " \"" + word +
                   "\" (known: " + core::joined(known) + ")");
}

Envelope readEnvelope(const json& j, const Place& p) {
    Fields f(j, p, {"attack", "decay", "sustain", "release"});
    Envelope e;
    e.attack = f.number("attack", e.attack, 0, kMaxSeconds);
    e.decay = f.number("decay", e.decay, 0, kMaxSeconds);
    e.sustain = f.number("sustain", e.sustain, 0, 1);
    e.release = f.number("release", e.release, 0, kMaxSeconds);
    return e;
}

// The meaning of depth is up to the caller: readTone allows up to 12 semitones for a vibrato, and
// up to 1 for a tremolo, which is a dip to silence.
Wobble readWobble(const json& j, const Place& p, double maxDepth) {
    Fields f(j, p, {"rate", "depth", "delay"});
    Wobble w;
    w.rate = f.positive("rate", std::nullopt, 2000);
    w.depth = f.number("depth", std::nullopt, 0, maxDepth);
    w.delay = f.number("delay", 0.0, 0, kMaxSeconds);
    return w;
}

char readVowel(const Fields& f, std::string_view key, std::optional<std::string> fallback) {
    std::string v = f.text(key, std::move(fallback));
    if (v.size() != 1 || std::string_view("aeiou").find(v[0]) == std::string_view::npos) {
        f.at(key).fail("unknown vowel \"" + v + "\" (known: a, e, i, o, u)");
    }
    return v[0];
}

// What "to" means depends on the type: a vowel for a formant filter, a frequency for the others.
// Keys that the chosen type would ignore are refused, so a mistake in a recipe is reported instead
// of having no effect.
Filter readFilter(const json& j, const Place& p) {
    Fields f(j, p, {"type", "freq", "to", "slide", "q", "vowel", "scale"});
    Filter filter;
    filter.kind =
        static_cast<Filter::Kind>(lookup(kFilterKinds, f, "type", "filter", std::nullopt));
    filter.slide = f.positive("slide", -1.0, kMaxSeconds);
    bool onePole = filter.kind == Filter::Kind::Lowpass1 || filter.kind == Filter::Kind::Highpass1;
    if (filter.kind == Filter::Kind::Formant) {
        for (std::string_view key : {"freq", "q"}) {
            if (f.has(key))
                f.at(key).fail("a formant filter takes a vowel, not " + std::string(key));
        }
        filter.vowel = readVowel(f, "vowel", std::nullopt);
        filter.toVowel = readVowel(f, "to", std::string(1, filter.vowel));
        filter.scale = f.number("scale", 1.0, 0.5, 2.0);
        return filter;
    }
    for (std::string_view key : {"vowel", "scale"}) {
        if (f.has(key)) f.at(key).fail("only a formant filter takes " + std::string(key));
    }
    if (onePole && f.has("q")) f.at("q").fail("a one-pole filter has no q");
    filter.freq = f.frequency("freq", std::nullopt);
    // Without a "to" the sweep ends where it starts, and FilterRun then tunes the filter just
    // once.
    filter.to = f.frequency("to", filter.freq);
    filter.q = f.number("q", filter.q, 0.1, 40);
    return filter;
}

// A single filter may be written without a list. addTone runs them in the order given, each on the
// output of the one before.
std::vector<Filter> readFilters(const json& j, const Place& p) {
    std::vector<Filter> out;
    if (j.is_array()) {
        for (std::size_t i = 0; i < j.size(); ++i)
            out.push_back(readFilter(j[i], p / i));
    } else {
        out.push_back(readFilter(j, p));
    }
    return out;
}

Voice readVoice(const json& j, const Place& p, std::size_t index) {
    Fields f(j, p, toneKeys({"freq", "to", "slide", "start", "length", "repeat"}));
    Voice v;
    // The default seed depends on the voice's position (1, 7920, 15839, ...), so two noise voices
    // in one recipe do not play identical noise.
    v.tone = readTone(f, static_cast<std::uint32_t>(index * 7919 + 1));
    v.start = f.number("start", 0.0, 0, kMaxSeconds);
    v.length = f.positive("length", std::nullopt, kMaxSeconds);
    if (needsPitch(v.tone.wave)) {
        v.pitch.from = f.frequency("freq", std::nullopt);
    } else if (v.tone.wave == Wave::Noise) {
        // frequency returns a fallback without checking its range, so noise without a pitch gets 0
        // here, which makes Oscillator draw a new value for every sample.
        v.pitch.from = f.frequency("freq", 0.0);
    } else if (f.has("freq")) {
        f.at("freq").fail("pink noise has no pitch");
    }
    if (f.has("to") && v.pitch.from <= 0) f.at("to").fail("a sweep needs a freq to start from");
    v.pitch.to = f.frequency("to", v.pitch.from);
    v.pitch.slide = f.positive("slide", v.length, kMaxSeconds);
    if (f.has("repeat")) {
        Fields r(f.get("repeat"), f.at("repeat"), {"count", "every", "pitch", "gain"});
        v.count = r.integer("count", std::nullopt, 1, 1000);
        v.every = v.count > 1 ? r.positive("every", std::nullopt, kMaxSeconds)
                              : r.number("every", 0.0, 0, kMaxSeconds);
        v.pitchStep = r.number("pitch", 0.0, -48, 48);
        v.gainStep = r.number("gain", 1.0, 0, 4);
    }
    if (v.end() > kMaxSeconds) {
        p.fail("ends at " + num(v.end()) + " s, past the longest clip we make (" +
               num(kMaxSeconds) + " s)");
    }
    return v;
}

}  // namespace

// Rounds to the nearest sample. The test is written as a negation so that NaN gives 0 as well as
// zero and negative times.
std::size_t samplesFor(double seconds) {
    if (!(seconds > 0)) return 0;
    return static_cast<std::size_t>(std::llround(seconds * kSampleRate));
}

// ---- Fields ----------------------------------------------------------------------------

double Fields::frequency(std::string_view key, std::optional<double> fallback) const {
    // Takes a number in Hz or a note name. The code after the missing case uses the pointer
    // freely, so it relies on fail throwing.
    const json* it = find(key);
    if (!it) {
        if (fallback) return *fallback;
        at(key).fail("missing");
    }
    double hz = 0;
    if (it->is_string()) {
        auto note = noteFrequency(it->get<std::string>());
        if (!note) {
            at(key).fail("\"" + it->get<std::string>() +
                         "\" is not a note name (such as A4, F#3 or Bb2)");
        }
        hz = *note;
    } else if (it->is_number()) {
        hz = it->get<double>();
    } else {
        at(key).fail("must be a frequency in Hz or a note name");
    }
    if (!(hz > 0 && hz <= kMaxHz)) {
        at(key).fail("must be above 0 and at most " + num(kMaxHz) + " Hz, not " + num(hz));
    }
    return hz;
}

// Reads a capital letter, an optional # or b, and a single octave digit; anything else gives
// nullopt. The note is numbered in semitones from A4, which is (4 + 1) * 12 + 9 = 69 and so 440
// Hz. C4 is 60, nine semitones lower, which comes to 261.6 Hz.
std::optional<double> noteFrequency(std::string_view name) {
    // Semitones above C of A, B, C, D, E, F, G.
    constexpr std::array<int, 7> kSemitone = {9, 11, 0, 2, 4, 5, 7};
    if (name.size() < 2 || name[0] < 'A' || name[0] > 'G') return std::nullopt;
    int semitone = kSemitone[static_cast<std::size_t>(name[0] - 'A')];
    std::size_t i = 1;
    if (name[i] == '#') {
        ++semitone;
        ++i;
    } else if (name[i] == 'b') {
        --semitone;
        ++i;
    }
    // The length is tested first, so "A#", which has no digit, is turned away before name[2] is
    // read.
    if (i + 1 != name.size() || name[i] < '0' || name[i] > '9') return std::nullopt;
    int midi = (name[i] - '0' + 1) * 12 + semitone;
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

// ---- Tones -------------------------------------------------------------------------------

std::vector<std::string_view> toneKeys(std::initializer_list<std::string_view> more) {
    // The list holds views and not copies, so the words passed in must outlive it, as string
    // literals do.
    std::vector<std::string_view> keys = {"osc",     "duty",    "env",  "filter",
                                          "vibrato", "tremolo", "gain", "seed"};
    keys.insert(keys.end(), more.begin(), more.end());
    return keys;
}

bool needsPitch(Wave wave) {
    return wave != Wave::Noise && wave != Wave::Pink;
}

Tone readTone(const Fields& f, std::uint32_t defaultSeed) {
    Tone t;
    t.wave = static_cast<Wave>(lookup(kWaves, f, "osc", "oscillator", std::string("sine")));
    if (f.has("duty")) {
        if (t.wave != Wave::Square) f.at("duty").fail("only a square wave has a duty");
        t.duty = f.number("duty", std::nullopt, 0.01, 0.99);
    }
    if (f.has("env")) t.env = readEnvelope(f.get("env"), f.at("env"));
    if (f.has("filter")) t.filters = readFilters(f.get("filter"), f.at("filter"));
    if (f.has("vibrato")) t.vibrato = readWobble(f.get("vibrato"), f.at("vibrato"), 12);
    if (f.has("tremolo")) t.tremolo = readWobble(f.get("tremolo"), f.at("tremolo"), 1);
    t.gain = f.number("gain", 1.0, 0, 16);
    // The mask keeps the default within 0 to 65535, so its cast to int cannot turn negative.
    t.seed = static_cast<std::uint32_t>(
        f.integer("seed", static_cast<int>(defaultSeed & 0xffffu), 0, INT_MAX));
    return t;
}

// Adds one sounding to the mix, starting at sample at. With a valid wrapTo, whatever passes the
// end carries on from that point, as a loop would play it; otherwise the rest is dropped. A
// sounding longer than the loop goes round again and adds to itself.
void addTone(const Tone& tone, const Pitch& pitch, double seconds, double gain,
             std::vector<float>& mix, std::size_t at, std::optional<std::size_t> wrapTo) {
    const std::size_t size = mix.size();
    const std::size_t n = samplesFor(seconds);
    if (n == 0 || size == 0) return;
    // A wrapTo below size also ensures that size - restart is above 0 in the remainder below.
    const bool wraps = wrapTo.has_value() && *wrapTo < size;
    const std::size_t restart = wraps ? *wrapTo : 0;
    if (at >= size) {
        if (!wraps) return;
        // With a size of 1000, a restart of 200 and at = 1100, this gives 200 + 100 % 800 = 300.
        at = restart + (at - size) % (size - restart);
    }
    Oscillator osc(tone, pitch);
    EnvelopeCurve env(tone.env, n);
    Tremolo tremolo(tone.tremolo);
    const bool wobbles = tremolo.active();
    // The filters are given n and not the audible count, so a sweep keeps its pace even when the
    // envelope ends the sound early.
    std::vector<FilterRun> filters;
    filters.reserve(tone.filters.size());
    for (const Filter& design : tone.filters)
        filters.emplace_back(design, n);
    const double level = tone.gain * gain;

    std::array<double, kBlock> buf;
    std::size_t idx = at;
    const std::size_t audible = env.audible();
    for (std::size_t i0 = 0; i0 < audible; i0 += kBlock) {
        const std::size_t m = std::min(kBlock, audible - i0);
        osc.fill(buf.data(), m);
        for (FilterRun& f : filters)
            f.run(buf.data(), m, i0);
        for (std::size_t j = 0; j < m; ++j)
            buf[j] *= env.at(i0 + j) * level;
        if (wobbles) {
            for (std::size_t j = 0; j < m; ++j)
                buf[j] *= tremolo.next();
        }
        for (std::size_t j = 0; j < m; ++j) {
            mix[idx] += static_cast<float>(buf[j]);
            if (++idx == size) {
                if (!wraps) return;
                idx = restart;
            }
        }
    }
}

Pcm finishMix(const std::vector<float>& mix, double normalise, double gain, std::size_t loopStart) {
    MixFinisher finisher(mix, normalise, gain, loopStart);
    // One pass over the mix finds the peak and another writes the samples, so this budget
    // completes both in a single call.
    finisher.step(2 * mix.size() + 1);
    return finisher.take();
}

// Without normalising there is no peak to find, so the first pass is skipped and scale_ stays at
// gain. A loopStart at or past the end of the mix becomes 0.
MixFinisher::MixFinisher(const std::vector<float>& mix, double normalise, double gain,
                         std::size_t loopStart)
    : mix_(mix), normalise_(normalise), scale_(gain), peakFound_(normalise <= 0) {
    pcm_.sampleRate = kSampleRate;
    pcm_.loopStart = loopStart < mix.size() ? loopStart : 0;
}

// Spends its budget on the peak pass first and puts what is left into writing; done_ counts
// through one pass and then the other. With a mix of 1000 and 600 a call, the second call ends the
// scan and writes 200 samples, and the fourth call returns true. The scale must not be used before
// the scan is complete.
bool MixFinisher::step(std::size_t samples) {
    if (!peakFound_) {
        std::size_t end = std::min(mix_.size(), done_ + samples);
        samples -= end - done_;
        for (; done_ < end; ++done_)
            peak_ = std::max(peak_, std::abs(mix_[done_]));
        if (done_ < mix_.size()) return false;
        // A silent mix has a peak of 0 and must not be divided by it. The gain applies on top of
        // normalising: a peak of 1.5, normalise 0.6 and gain 0.5 give 0.5 * 0.6 / 1.5 = 0.2.
        if (peak_ > 0) scale_ *= normalise_ / peak_;
        peakFound_ = true;
        done_ = 0;
    }
    if (pcm_.samples.size() != mix_.size()) pcm_.samples.resize(mix_.size());
    std::size_t end = std::min(mix_.size(), done_ + samples);
    for (; done_ < end; ++done_) {
        double y = softClip(mix_[done_] * scale_) * 32767.0;
        // The cast drops the fraction, so half a step away from 0 is added first to round to the
        // nearest value.
        pcm_.samples[done_] = static_cast<std::int16_t>(y < 0 ? y - 0.5 : y + 0.5);
    }
    return done_ >= mix_.size();
}

// ---- Sound effects -----------------------------------------------------------------------

SoundRecipe parseSound(const json& recipe, const std::string& where) {
    Fields f(recipe, Place(where), {"about", "length", "loop", "normalise", "gain", "voices"});
    SoundRecipe r;
    if (f.has("about")) f.text("about", std::nullopt);
    r.loop = f.boolean("loop", false);
    r.normalise = f.number("normalise", 0.0, 0, 1);
    r.gain = f.number("gain", 1.0, 0, 16);
    const json& voices = f.get("voices");
    const Place voicesAt = f.at("voices");
    if (!voices.is_array() || voices.empty()) voicesAt.fail("must be a list of voices");
    double end = 0;
    for (std::size_t i = 0; i < voices.size(); ++i) {
        r.voices.push_back(readVoice(voices[i], voicesAt / i, i));
        end = std::max(end, r.voices.back().end());
    }
    if (r.loop && !f.has("length")) f.at("length").fail("missing (a loop needs its length)");
    // Falls back to the end of the voice that finishes last; a loop cannot get here without a
    // length of its own.
    r.length = f.positive("length", end, kMaxSeconds);
    if (!r.loop) {
        // The margin of 1e-9 allows for rounding in sums of decimals: 0.1 + 0.2 comes out just
        // above 0.3.
        for (std::size_t i = 0; i < r.voices.size(); ++i) {
            // Cutting a voice short would click; only a loop may run over, into its start.
            if (r.voices[i].end() > r.length + 1e-9) {
                (voicesAt / i)
                    .fail("ends at " + num(r.voices[i].end()) + " s, after the clip's length of " +
                          num(r.length) + " s");
            }
        }
    }
    return r;
}

Pcm renderSound(const SoundRecipe& recipe) {
    std::vector<float> mix(samplesFor(recipe.length), 0.0f);
    std::optional<std::size_t> wrap;
    // Sends a tail that passes the end of a loop into its beginning, where the next round would
    // play it.
    if (recipe.loop) wrap = 0;
    for (const Voice& v : recipe.voices) {
        Tone tone = v.tone;
        for (int k = 0; k < v.count; ++k) {
            // Play k is shifted by k * pitchStep semitones: with a step of 12, plays 0, 1 and 2
            // have 1, 2 and 4 times the pitch. A pitch of 0 stays 0, so unpitched noise is not
            // affected.
            double shift = std::pow(2.0, k * v.pitchStep / 12);
            Pitch pitch{v.pitch.from * shift, v.pitch.to * shift, v.pitch.slide};
            // Gives each repeat noise of its own, so a row of noise hits does not sound like one
            // hit copied; play 0 keeps the voice's seed.
            tone.seed = v.tone.seed + static_cast<std::uint32_t>(k) * 104729u;
            // A gain step of 0.5 gives plays at 1, 0.5 and 0.25. With a step of 0 the first play
            // still sounds, since pow(0, 0) is 1, and the later ones are silent.
            addTone(tone, pitch, v.length, std::pow(v.gainStep, k), mix,
                    samplesFor(v.start + k * v.every), wrap);
        }
    }
    return finishMix(mix, recipe.normalise, recipe.gain, 0);
}

Pcm renderSound(const json& recipe, const std::string& where) {
    return renderSound(parseSound(recipe, where));
}

}  // namespace synth
