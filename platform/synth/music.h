#pragma once

// The game's music: note sequences in data/music, played by instruments made of the same
// oscillators, envelopes and filters as the sound effects (see synth.h).
//
// A song:
//   { "about": "free text",
//     "bpm": 120, "beatsPerBar": 4,
//     "loopFrom": 8,          beat where each repeat starts (default 0: the whole song repeats)
//     "normalise": 0.6, "gain": 1,
//     "instruments": { "lead": INSTRUMENT, "kick": INSTRUMENT, ... },
//     "patterns": { "verse": NOTES, ... },
//     "tracks": [ { "instrument": "lead", "notes": NOTES, "gain": 0.8, "transpose": -12 },
//                 { "kit": { "k": "kick", "s": "snare" }, "notes": "k:1 s k:1/2 k s:1" } ] }
//
// NOTES is a text, or a list of texts read one after another, of tokens between spaces:
//   C4:1        a note and its length in beats (1, 1/2, 3/4, 1.5, ...); a token without a
//               length lasts as long as the one before it
//   C4+E4+G4:2  a chord
//   r:1/2       a rest
//   k           in a kit track: the kit's instrument for "k" (also k+h for both at once)
//   |           a bar line; it must fall on a bar, so a miscounted bar is reported
//   @verse      the notes of pattern "verse"
// Every track must last exactly as long as the others. Notes still sounding at the end carry
// on from the loop point, so the repeat is seamless.
//
// INSTRUMENT has the timbre fields of a sound voice (osc, duty, env, filter, vibrato, tremolo,
// gain, seed) and
//   "transpose": 12       semitones above the note played
//   "bend": -12           semitones each note slides ("slide" seconds, default the whole note)
//   "freq": 60, "to": 40  a fixed pitch whatever is played (drums), optionally swept
//   "length": 0.2         seconds every note sounds, whatever its written length (drums)
//   "legato": 0.9         part of the written length held before the release starts
//   "glide": 0.05         seconds each note slides from the note before it
// or several layers sounding together: { "layers": [ LAYER, ... ], "gain", "legato", "glide" },
// where each layer has the timbre fields and transpose, bend, slide, freq, to and length.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/synth/pcm.h"
#include "platform/synth/synth.h"

namespace synth {

struct Layer {
    Tone tone;
    double freq = 0;  // fixed pitch; 0 follows the note
    double to = 0;
    double slide = 0;  // 0: the whole note
    double transpose = 0;
    double bend = 0;
    double length = 0;  // 0: as written
};

struct Instrument {
    std::string name;
    std::vector<Layer> layers;
    double gain = 1;
    double legato = 1;
    double glide = 0;
};

struct NoteEvent {
    std::size_t instrument = 0;
    double beat = 0;
    double beats = 0;
    double freq = 0;      // 0 for a kit hit
    double fromFreq = 0;  // where a glide starts; 0 for none
    double gain = 1;
};

struct Song {
    double bpm = 120;
    int beatsPerBar = 4;
    double beats = 0;
    double loopFrom = 0;
    double normalise = 0;
    double gain = 1;
    std::vector<Instrument> instruments;
    std::vector<NoteEvent> notes;

    double seconds() const { return beats * 60 / bpm; }
};

Song parseSong(const nlohmann::json& song, const std::string& where);

// A song rendered a few notes at a time, so that a page, which has one thread for the game and
// the sound, can spread a long tune over many pictures instead of stopping for it. Rendering in
// pieces gives exactly the samples of rendering at once. The song must outlive the render.
class MusicRender {
  public:
    explicit MusicRender(const Song& song);
    // Mixes in up to `notes` more notes; true once every note is in.
    bool renderNotes(std::size_t notes);
    // Finishes up to `samples` more samples of the clip, after renderNotes has returned true;
    // true once finish() costs nothing more.
    bool finishSome(std::size_t samples);
    // The finished clip; call once, after renderNotes has returned true.
    Pcm finish();

  private:
    const Song& song_;
    std::vector<float> mix_;
    std::optional<MixFinisher> finisher_;
    std::size_t loopStart_ = 0;
    std::size_t next_ = 0;
};

Pcm renderMusic(const Song& song);
// `where` names the song (its file) in error messages.
Pcm renderMusic(const nlohmann::json& song, const std::string& where);

}  // namespace synth
