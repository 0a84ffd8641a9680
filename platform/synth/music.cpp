/*
 * Turns a song written as JSON into finished audio in two stages. parseSong checks the text and
 * builds a Song: instruments first, since tracks and kits find them by name, then each track
 * through its own TrackReader, which appends timed note events to the shared Song and expands
 * patterns in place. MusicRender then adds every event, layer by layer, into one mix buffer and
 * runs a finishing pass over it. Both render steps take a work size, so a caller can spread them
 * out, but the notes must be done before finishing starts. renderMusic does it all in one call.
 */
#include "platform/synth/music.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/number_text.h"

namespace synth {

using json = nlohmann::json;

namespace {

// Beat positions are sums of fractions such as 1/3; bars are compared with this much slack.
constexpr double kBeatSlack = 1e-6;

std::string num(double v) {
    return core::shortNumber(v);
}

// Adds the quote marks only; quotes inside the text are not escaped, as the result goes into
// messages for people.
std::string quote(std::string_view s) {
    std::string out = "\"";
    out += s;
    out += '"';
    return out;
}

// The frequency ratio for a shift in semitones: 12 gives 2, -12 gives 0.5, 0 gives 1.
double semitones(double s) {
    return std::pow(2.0, s / 12);
}

// Digits only, with no sign, space or point. Six digits at most keeps the value to 999999, so the
// sum cannot overflow a long.
std::optional<long> wholeNumber(std::string_view s) {
    if (s.empty() || s.size() > 6) return std::nullopt;
    long v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + (c - '0');
    }
    return v;
}

// "1", "1/2", "3/4", "1.5": a length in beats, above 0.
std::optional<double> beatsOf(std::string_view s) {
    // Both sides must be whole numbers, so "1.5/2" is refused. A zero below would divide by zero
    // and a zero above would give a note without length.
    if (auto slash = s.find('/'); slash != std::string_view::npos) {
        auto top = wholeNumber(s.substr(0, slash)), bottom = wholeNumber(s.substr(slash + 1));
        if (!top || !bottom || *top == 0 || *bottom == 0) return std::nullopt;
        return static_cast<double>(*top) / static_cast<double>(*bottom);
    }
    auto dot = s.find('.');
    // Without a dot, substr takes the whole text. Digits are needed on both sides of a dot, so
    // ".5" and "1." are refused.
    auto whole = wholeNumber(s.substr(0, dot));
    if (!whole) return std::nullopt;
    double v = static_cast<double>(*whole);
    if (dot != std::string_view::npos) {
        auto fraction = s.substr(dot + 1);
        auto digits = wholeNumber(fraction);
        if (!digits) return std::nullopt;
        // The count of digits sets the scale, which keeps leading zeros right: "1.5" adds 5/10 and
        // "1.05" adds 5/100.
        v += static_cast<double>(*digits) / std::pow(10.0, static_cast<double>(fraction.size()));
    }
    if (!(v > 0)) return std::nullopt;
    return v;
}

const std::vector<std::string_view>& layerKeys() {
    static const std::vector<std::string_view> keys =
        toneKeys({"freq", "to", "slide", "transpose", "bend", "length"});
    return keys;
}

// A layer either has a fixed freq, which sounds the same whatever note is played, or follows the
// note through transpose and bend. Keys of the other kind are refused rather than ignored, so a
// song cannot hold a setting without effect.
Layer readLayer(const Fields& f, std::uint32_t seed) {
    Layer l;
    l.tone = readTone(f, seed);
    if (l.tone.wave == Wave::Pink && f.has("freq")) f.at("freq").fail("pink noise has no pitch");
    if (f.has("freq")) {
        l.freq = f.frequency("freq", std::nullopt);
        // Without "to" the sweep ends where it starts, which is a steady pitch.
        l.to = f.frequency("to", l.freq);
        for (std::string_view key : {"transpose", "bend"}) {
            if (f.has(key)) {
                f.at(key).fail("a fixed freq does not follow the note, so " + std::string(key) +
                               " has nothing to move");
            }
        }
    } else if (f.has("to")) {
        f.at("to").fail("a sweep needs a fixed freq to start from (bend slides a played note)");
    }
    l.transpose = f.number("transpose", 0.0, -48, 48);
    l.bend = f.number("bend", 0.0, -48, 48);
    // For slide and length, 0 means not given: renderNotes then slides over the whole layer, and
    // takes the layer's length from the note.
    l.slide = f.positive("slide", 0.0, kMaxSeconds);
    l.length = f.positive("length", 0.0, 60);
    return l;
}

Instrument readInstrument(const json& j, const Place& p, const std::string& name,
                          std::size_t index) {
    Instrument inst;
    inst.name = name;
    // Seeds follow from the instrument's position, so the same song gives the same seeds:
    // instrument 0 starts at 17, instrument 1 at 148. Layers add their own index, so the third
    // layer of instrument 0 gets 19.
    auto seed = static_cast<std::uint32_t>(index * 131 + 17);
    if (j.is_object() && j.contains("layers")) {
        Fields f(j, p, {"layers", "gain", "legato", "glide"});
        const json& layers = f.get("layers");
        if (!layers.is_array() || layers.empty()) f.at("layers").fail("must be a list of layers");
        for (std::size_t i = 0; i < layers.size(); ++i) {
            Fields lf(layers[i], f.at("layers") / i, layerKeys());
            inst.layers.push_back(readLayer(lf, seed + static_cast<std::uint32_t>(i)));
        }
        inst.gain = f.number("gain", 1.0, 0, 16);
        inst.legato = f.positive("legato", 1.0, 4);
        inst.glide = f.number("glide", 0.0, 0, 10);
        return inst;
    }
    // The short form: one object holds both the only layer and the instrument's legato and glide.
    // inst.gain is not read here and keeps its default.
    static const std::vector<std::string_view> keys =
        toneKeys({"freq", "to", "slide", "transpose", "bend", "length", "legato", "glide"});
    Fields f(j, p, keys);
    inst.layers.push_back(readLayer(f, seed));
    inst.legato = f.positive("legato", 1.0, 4);
    inst.glide = f.number("glide", 0.0, 0, 10);
    return inst;
}

// Reads the tokens of one track into note events, expanding patterns as it goes.
class TrackReader {
  public:
    // Keeps references to the song and the patterns, so both must outlive the reader. A reader
    // serves one track, since beat, length and glide state run on from token to token.
    TrackReader(Song& song, const std::map<std::string, std::pair<const json*, Place>>& patterns,
                double maxBeats)
        : song_(song), patterns_(patterns), maxBeats_(maxBeats) {}

    void useInstrument(std::size_t instrument) { instrument_ = instrument; }
    void useKit(std::map<std::string, std::size_t, std::less<>> kit) { kit_ = std::move(kit); }
    void setGain(double gain) { gain_ = gain; }
    // Stored as a ratio and multiplied into each note as it is read, so it must be set before
    // read(), as must the gain and the instrument or kit.
    void setTranspose(double semis) { transpose_ = semitones(semis); }
    double beat() const { return beat_; }

    // Also used for patterns, so it can run inside itself. The texts of a list play one after
    // another as if joined: in ["C4:1/2", "D4"] the D4 also lasts half a beat. Only the token
    // numbers in messages start again with each text.
    void read(const json& notes, const Place& p) {
        if (notes.is_string()) {
            readText(notes.get<std::string>(), p);
        } else if (notes.is_array() && !notes.empty()) {
            for (std::size_t i = 0; i < notes.size(); ++i) {
                if (!notes[i].is_string()) (p / i).fail("must be text of notes");
                readText(notes[i].get<std::string>(), p / i);
            }
        } else {
            p.fail("must be text of notes, or a list of such texts");
        }
    }

  private:
    void readText(const std::string& text, const Place& p) {
        std::size_t number = 0, i = 0;
        while (i < text.size()) {
            if (text[i] == ' ' || text[i] == '\t' || text[i] == '\n') {
                ++i;
                continue;
            }
            std::size_t end = text.find_first_of(" \t\n", i);
            if (end == std::string::npos) end = text.size();
            token(std::string_view(text).substr(i, end - i), p, ++number);
            i = end;
        }
    }

    [[noreturn]] static void bad(const Place& p, std::size_t number, std::string_view tok,
                                 const std::string& why) {
        p.fail("token " + std::to_string(number) + " " + quote(tok) + ": " + why);
    }

    // A bar line only checks the position, a pattern plays its own tokens, and anything else is a
    // note, chord, kit hit or rest that moves the beat on by the current length.
    void token(std::string_view tok, const Place& p, std::size_t number) {
        if (tok == "|") {
            // The beat counts from the start of the track, even inside a pattern, so a pattern's
            // bar lines must fit wherever it is played. With 4 beats to a bar, beat 8 is 2 bars
            // and passes; beat 7 is 1.75 and fails.
            double bars = beat_ / song_.beatsPerBar;
            if (std::abs(bars - std::round(bars)) > kBeatSlack) {
                bad(p, number, tok,
                    "bar line at beat " + num(beat_) + ", not on a bar (bars are " +
                        std::to_string(song_.beatsPerBar) + " beats)");
            }
            return;
        }
        // Handled before the colon is looked for, so a pattern takes no length: "@a:2" asks for a
        // pattern named "a:2".
        if (tok[0] == '@') {
            playPattern(tok, p, number);
            return;
        }
        std::string_view items = tok;
        if (auto colon = tok.find(':'); colon != std::string_view::npos) {
            items = tok.substr(0, colon);
            auto beats = beatsOf(tok.substr(colon + 1));
            if (!beats) {
                bad(p, number, tok,
                    quote(tok.substr(colon + 1)) +
                        " is not a length in beats (such as 1, 1/2 or 1.5)");
            }
            // The length stays until another is given: "C4:1/2 D4 E4" is three half-beat notes.
            // Rests set it too, and it carries into and out of patterns.
            length_ = *beats;
        }
        if (items == "r") {
            // A rest breaks the line, so the note after it does not glide from the one before.
            lastFreq_ = 0;
        } else {
            playItems(items, p, number, tok);
        }
        beat_ += length_;
        // Checked after every token that takes time, so a long expansion of patterns stops as soon
        // as it passes the limit.
        if (beat_ > maxBeats_) {
            bad(p, number, tok, "the track runs past " + num(kMaxSeconds) + " s");
        }
    }

    // Adds one event for each item of a chord, all at the current beat and length; token() moves
    // the beat on afterwards. A stray plus, as in "C4+", leaves an empty part, which is refused
    // below.
    void playItems(std::string_view items, const Place& p, std::size_t number,
                   std::string_view tok) {
        std::vector<std::string_view> parts;
        std::size_t start = 0;
        while (true) {
            std::size_t plus = items.find('+', start);
            parts.push_back(items.substr(
                start, plus == std::string_view::npos ? items.size() - start : plus - start));
            if (plus == std::string_view::npos) break;
            start = plus + 1;
        }
        const bool single = parts.size() == 1;
        // Stays 0 for chords and kit hits, as they leave no single pitch to glide from. In "C4 E4
        // C4+G4 A4" only E4 gets a pitch to start from.
        double nextLast = 0;
        for (std::string_view item : parts) {
            if (item.empty()) bad(p, number, tok, "an empty note");
            if (item == "r") bad(p, number, tok, "a rest cannot be part of a chord");
            NoteEvent e;
            e.beat = beat_;
            e.beats = length_;
            e.gain = gain_;
            // An empty kit means the track plays an instrument; parseSong refuses a kit without
            // symbols, so the two cannot be confused.
            if (!kit_.empty()) {
                auto hit = kit_.find(item);
                if (hit == kit_.end()) {
                    std::string known;
                    for (const auto& [symbol, _] : kit_) {
                        if (!known.empty()) known += ", ";
                        known += symbol;
                    }
                    bad(p, number, tok,
                        quote(item) + " is not in this track's kit (known: " + known + ")");
                }
                e.instrument = hit->second;
            } else {
                auto hz = noteFrequency(item);
                if (!hz) {
                    bad(p, number, tok,
                        quote(item) + " is not a note (such as C4, F#3 or Bb2) or r");
                }
                e.instrument = instrument_;
                // Transposed before it is remembered, so a glide starts from the pitch that was
                // really played.
                e.freq = *hz * transpose_;
                if (single) {
                    e.fromFreq = lastFreq_;
                    nextLast = e.freq;
                }
            }
            song_.notes.push_back(e);
        }
        lastFreq_ = nextLast;
    }

    void playPattern(std::string_view tok, const Place& p, std::size_t number) {
        std::string name(tok.substr(1));
        auto it = patterns_.find(name);
        if (it == patterns_.end()) bad(p, number, tok, "no pattern named \"" + name + "\"");
        // Only patterns still being played count: "@a @a" is fine, because the first is taken off
        // the list when it ends, but an a that reaches itself, directly or through b, is refused.
        if (std::find(playing_.begin(), playing_.end(), name) != playing_.end()) {
            bad(p, number, tok, "pattern \"" + name + "\" would play itself forever");
        }
        playing_.push_back(name);
        // Read with the pattern's own place, so an error in its notes points at the pattern and
        // not at the track that plays it.
        read(*it->second.first, it->second.second);
        playing_.pop_back();
    }

    Song& song_;
    const std::map<std::string, std::pair<const json*, Place>>& patterns_;
    double maxBeats_;
    std::size_t instrument_ = 0;
    // The transparent comparison lets playItems look up a string_view without making a string.
    std::map<std::string, std::size_t, std::less<>> kit_;
    double gain_ = 1;
    double transpose_ = 1;
    double beat_ = 0;
    double length_ = 1;
    // In Hz; 0 when there is nothing to glide from.
    double lastFreq_ = 0;
    std::vector<std::string> playing_;
};

// Kit hits carry no pitch, so every layer must bring a fixed freq or use a wave that needs none.
bool kitPlayable(const Instrument& inst) {
    return std::all_of(inst.layers.begin(), inst.layers.end(),
                       [](const Layer& l) { return l.freq > 0 || !needsPitch(l.tone.wave); });
}

}  // namespace

Song parseSong(const json& j, const std::string& where) {
    Fields f(j, Place(where),
             {"about", "bpm", "beatsPerBar", "loopFrom", "normalise", "gain", "instruments",
              "patterns", "tracks"});
    Song song;
    // Read only to have it checked; the text is not kept.
    if (f.has("about")) f.text("about", std::nullopt);
    song.bpm = f.number("bpm", std::nullopt, 20, 400);
    song.beatsPerBar = f.integer("beatsPerBar", 4, 1, 32);
    song.normalise = f.number("normalise", 0.0, 0, 1);
    song.gain = f.number("gain", 1.0, 0, 16);

    const json& instruments = f.get("instruments");
    if (!instruments.is_object() || instruments.empty()) {
        f.at("instruments").fail("must name at least one instrument");
    }
    std::map<std::string, std::size_t, std::less<>> byName;
    for (const auto& item : instruments.items()) {
        // The index is taken before the instrument is added, so it is the place the next line
        // fills. Events and kits refer to instruments by this index.
        byName[item.key()] = song.instruments.size();
        song.instruments.push_back(readInstrument(item.value(), f.at("instruments") / item.key(),
                                                  item.key(), song.instruments.size()));
    }

    std::map<std::string, std::pair<const json*, Place>> patterns;
    if (f.has("patterns")) {
        const json& all = f.get("patterns");
        if (!all.is_object()) f.at("patterns").fail("must be an object of named notes");
        for (const auto& item : all.items()) {
            // Holds pointers into j, not copies. The notes are read only where a track plays them,
            // so mistakes in a pattern that no track uses go unreported.
            patterns.emplace(item.key(),
                             std::make_pair(&item.value(), f.at("patterns") / item.key()));
        }
    }

    const json& tracks = f.get("tracks");
    const Place tracksAt = f.at("tracks");
    if (!tracks.is_array() || tracks.empty()) tracksAt.fail("must be a list of tracks");
    // The time limit in beats: at 120 bpm there are two beats to each second.
    const double maxBeats = kMaxSeconds * song.bpm / 60;
    for (std::size_t t = 0; t < tracks.size(); ++t) {
        Fields tf(tracks[t], tracksAt / t, {"instrument", "kit", "notes", "gain", "transpose"});
        TrackReader reader(song, patterns, maxBeats);
        // Equal means both or neither was given.
        if (tf.has("instrument") == tf.has("kit")) {
            tf.place().fail("needs either an instrument or a kit");
        }
        if (tf.has("instrument")) {
            std::string name = tf.text("instrument", std::nullopt);
            auto it = byName.find(name);
            if (it == byName.end())
                tf.at("instrument").fail("no instrument named \"" + name + "\"");
            reader.useInstrument(it->second);
        } else {
            const json& kit = tf.get("kit");
            if (!kit.is_object() || kit.empty())
                tf.at("kit").fail("must map symbols to instruments");
            std::map<std::string, std::size_t, std::less<>> symbols;
            for (const auto& item : kit.items()) {
                Place at = tf.at("kit") / item.key();
                const std::string& symbol = item.key();
                // These would be read as something else by TrackReader: a length, a chord, a bar
                // line, a pattern, a gap between tokens or a rest. Only "r" by itself is a rest,
                // so "r1" is allowed.
                if (symbol.empty() || symbol == "r" ||
                    symbol.find_first_of(":+|@ \t\n") != std::string::npos) {
                    at.fail("\"" + symbol + "\" cannot be a kit symbol");
                }
                if (!item.value().is_string()) at.fail("must name an instrument");
                auto it = byName.find(item.value().get<std::string>());
                if (it == byName.end()) {
                    at.fail("no instrument named \"" + item.value().get<std::string>() + "\"");
                }
                if (!kitPlayable(song.instruments[it->second])) {
                    at.fail("instrument \"" + it->first +
                            "\" has a pitched layer without a fixed freq, so a kit cannot play it");
                }
                symbols[symbol] = it->second;
            }
            reader.useKit(std::move(symbols));
        }
        if (tf.has("transpose") && tf.has("kit")) {
            tf.at("transpose").fail("kit hits have no pitch to transpose");
        }
        reader.setGain(tf.number("gain", 1.0, 0, 16));
        reader.setTranspose(tf.number("transpose", 0.0, -48, 48));
        reader.read(tf.get("notes"), tf.at("notes"));
        // Catches text that takes no time, such as bar lines alone. A track of rests does pass,
        // since it fills its beats.
        if (reader.beat() <= 0) tf.at("notes").fail("has no notes");
        if (t == 0) {
            song.beats = reader.beat();
        } else if (std::abs(reader.beat() - song.beats) > kBeatSlack) {
            tf.at("notes").fail("lasts " + num(reader.beat()) + " beats, but /tracks/0 lasts " +
                                num(song.beats) + "; every track must fill the whole song");
        }
    }

    // Read after the tracks because it is checked against the song's length: in a song of 16
    // beats, 8 is accepted and 16 is not.
    song.loopFrom = f.number("loopFrom", 0.0, 0, kMaxSeconds * song.bpm / 60);
    if (song.loopFrom >= song.beats) {
        f.at("loopFrom")
            .fail("beat " + num(song.loopFrom) + " is not before the end, beat " + num(song.beats));
    }
    return song;
}

// The mix has its full length from the start, silent, so notes can be added at any position. The
// loop start goes from beats to seconds to samples: beat 8 at 120 bpm is 4 seconds in. Should it
// land at or past the end of the mix, the loop starts from 0.
MusicRender::MusicRender(const Song& song) : song_(song), mix_(samplesFor(song.seconds()), 0.0f) {
    loopStart_ = samplesFor(song.loopFrom * 60 / song.bpm);
    if (loopStart_ >= mix_.size()) loopStart_ = 0;
}

// Renders up to that many further notes and returns true once none are left. With 10 notes, calls
// of 4 stop after notes 4, 8 and 10, and the third returns true.
bool MusicRender::renderNotes(std::size_t notes) {
    const double secondsPerBeat = 60 / song_.bpm;
    for (const std::size_t end = std::min(song_.notes.size(), next_ + notes); next_ < end;) {
        const NoteEvent& e = song_.notes[next_];
        const auto count = static_cast<std::uint32_t>(++next_);
        const Instrument& inst = song_.instruments[e.instrument];
        const double written = e.beats * secondsPerBeat;
        for (const Layer& l : inst.layers) {
            // A layer's own length is final. Otherwise the note's time is stretched by legato and
            // the release is added: one beat at 120 bpm with legato 1 and a release of 0.2 gives
            // 0.7 s, longer than the written 0.5 s.
            double length = l.length > 0 ? l.length : written * inst.legato + l.tone.env.release;
            // Left as it is for a layer with neither a fixed freq nor a note pitch; kitPlayable
            // lets that happen only for waves that need no pitch.
            Pitch pitch;
            if (l.freq > 0) {
                pitch = {l.freq, l.to, l.slide > 0 ? l.slide : length};
            } else if (e.freq > 0) {
                double hz = e.freq * semitones(l.transpose);
                if (inst.glide > 0 && e.fromFreq > 0) {
                    // Both ends get the layer's transpose, so the interval stays as written. A
                    // glide takes the place of the bend: a note that glides ignores the layer's
                    // bend and slide.
                    pitch = {e.fromFreq * semitones(l.transpose), hz, inst.glide};
                } else {
                    pitch = {hz, hz * semitones(l.bend), l.slide > 0 ? l.slide : length};
                }
            }
            // Each hit draws fresh noise, so a hi-hat does not sound like a tape loop.
            Tone tone = l.tone;
            tone.seed += count * 7919u;
            addTone(tone, pitch, length, inst.gain * e.gain, mix_,
                    samplesFor(e.beat * secondsPerBeat), loopStart_);
        }
    }
    return next_ >= song_.notes.size();
}

// The first call sets up the finisher over the mix, so renderNotes must have returned true before
// it. Returns true when the pass is complete.
bool MusicRender::finishSome(std::size_t samples) {
    if (!finisher_) finisher_.emplace(mix_, song_.normalise, song_.gain, loopStart_);
    return finisher_->step(samples);
}

Pcm MusicRender::finish() {
    // Does not render notes that are still waiting. The extra one keeps the step above zero even
    // for an empty mix.
    while (!finishSome(mix_.size() + 1)) {
    }
    return finisher_->take();
}

Pcm renderMusic(const Song& song) {
    MusicRender render(song);
    render.renderNotes(song.notes.size());
    return render.finish();
}

Pcm renderMusic(const json& song, const std::string& where) {
    return renderMusic(parseSong(song, where));
}

}  // namespace synth
