#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/synth/music.h"
#include "platform/synth/pcm.h"
#include "platform/synth/synth.h"

namespace synth {

// Every clip of the game by name: data/sounds/NAME.json (effects and loops) and
// data/music/NAME.json (tunes). All recipes are read and checked when the bank is made, so a
// broken one stops start-up with its file and place; each clip is rendered the first time it is
// asked for and kept.
class SoundBank {
  public:
    // dataDir is the game's data/ folder. A missing sounds/ or music/ folder just has no clips.
    static SoundBank fromFolder(const std::string& dataDir);
    // The names fromFolder(dataDir) would have (sorted), from the file names alone: nothing is
    // read, so a program can number its clips before it makes the bank.
    static std::vector<std::string> namesIn(const std::string& dataDir);

    // Reads and checks one recipe (music: a tune of music/, else a sound of sounds/) into the
    // bank under its file's stem, for a program that reads its recipes one at a time as it
    // needs them. Throws RecipeError naming the file and place, or the name already taken.
    void addRecipe(const std::string& file, bool music);

    bool has(std::string_view name) const;
    // Renders on first use. Throws std::out_of_range for a name the bank does not have.
    const Pcm& pcm(std::string_view name);
    // Renders a piece of the clip (a tune's next `notes` notes, then its mix finished
    // kFinishedPerNote samples for each; a sound effect whole): true once pcm(name) is ready
    // and costs nothing more.
    bool renderSome(std::string_view name, std::size_t notes);
    static constexpr std::size_t kFinishedPerNote = 1 << 15;
    // The clip's length from its recipe alone, so headless runs need not render anything.
    double seconds(std::string_view name) const;
    // Sorted.
    std::vector<std::string> names() const;

  private:
    struct Clip {
        std::string file;
        std::variant<SoundRecipe, Song> recipe;
        std::optional<Pcm> pcm;
        // A tune rendered in pieces, until it is done; its notes all in.
        std::unique_ptr<MusicRender> render;
        bool rendered = false;
    };

    Clip& get(std::string_view name);

    const Clip& find(std::string_view name) const;
    [[noreturn]] static void missing(std::string_view name);

    std::map<std::string, Clip, std::less<>> clips_;
};

}  // namespace synth
