/*
 * Keeps each clip as a checked recipe under its file's stem and turns it into samples on demand.
 * addRecipe parses a file into a Clip; after that pcm renders the clip in one go, while renderSome
 * takes a tune forward piece by piece. Both work on the same clip.render and end by storing
 * clip.pcm, so calls to them can be mixed and a clip is still rendered only once.
 */
#include "platform/synth/sound_bank.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <type_traits>

#include "core/strict_json.h"

namespace synth {

namespace fs = std::filesystem;

namespace {

// Lists the .json files directly inside a folder, without going into subfolders. A folder that
// does not exist gives an empty list, since this form of is_directory reports through ec instead
// of throwing.
std::vector<fs::path> recipesIn(const fs::path& folder) {
    std::vector<fs::path> files;
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return files;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.is_regular_file() && entry.path().extension() == ".json") {
            files.push_back(entry.path());
        }
    }
    // Directory order is unspecified; without the sort, the load order, and with it the file
    // blamed for a duplicate name, could differ between machines.
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace

SoundBank SoundBank::fromFolder(const std::string& dataDir) {
    std::error_code ec;
    if (!fs::is_directory(dataDir, ec)) throw RecipeError(dataDir + ": no such folder");
    SoundBank bank;
    for (bool music : {false, true})
        for (const fs::path& file : recipesIn(fs::path(dataDir) / (music ? "music" : "sounds")))
            bank.addRecipe(file.string(), music);
    return bank;
}

void SoundBank::addRecipe(const std::string& file, bool music) {
    std::string name = fs::path(file).stem().string();
    core::JsonDocument doc = core::readJsonFile(file);
    Clip clip;
    clip.file = file;
    if (music) {
        clip.recipe = parseSong(doc.root(), file);
    } else {
        clip.recipe = parseSound(doc.root(), file);
    }
    // On a duplicate, emplace keeps the first clip and returns it, but the new one may already be
    // moved from, so the message uses file and not clip.file.
    auto [it, added] = clips_.emplace(name, std::move(clip));
    if (!added) {
        throw RecipeError(file + ": the name \"" + name + "\" is already taken by " +
                          it->second.file);
    }
}

std::vector<std::string> SoundBank::namesIn(const std::string& dataDir) {
    std::vector<std::string> names;
    for (const char* folder : {"sounds", "music"})
        for (const fs::path& file : recipesIn(fs::path(dataDir) / folder))
            names.push_back(file.stem().string());
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

bool SoundBank::has(std::string_view name) const {
    return clips_.find(name) != clips_.end();
}

[[noreturn]] void SoundBank::missing(std::string_view name) {
    throw std::out_of_range("no sound named \"" + std::string(name) + "\"");
}

const SoundBank::Clip& SoundBank::find(std::string_view name) const {
    auto it = clips_.find(name);
    if (it == clips_.end()) missing(name);
    return it->second;
}

SoundBank::Clip& SoundBank::get(std::string_view name) {
    auto it = clips_.find(name);
    if (it == clips_.end()) missing(name);
    return it->second;
}

const Pcm& SoundBank::pcm(std::string_view name) {
    Clip& clip = get(name);
    if (!clip.pcm) {
        if (const Song* song = std::get_if<Song>(&clip.recipe)) {
            // A tune begun in pieces is finished from where it stands.
            if (!clip.render) clip.render = std::make_unique<MusicRender>(*song);
            // Asking for the full count covers whatever earlier renderSome calls have left.
            clip.render->renderNotes(song->notes.size());
            clip.pcm = clip.render->finish();
            clip.render.reset();
        } else {
            clip.pcm = renderSound(std::get<SoundRecipe>(clip.recipe));
        }
    }
    return *clip.pcm;
}

// A call on a tune either mixes notes or finishes samples, not both. With notes = 100, a tune of
// 250 notes takes three calls to mix, and each later call finishes up to 100 * 32768 = 3276800
// samples.
bool SoundBank::renderSome(std::string_view name, std::size_t notes) {
    Clip& clip = get(name);
    if (clip.pcm) return true;
    const Song* song = std::get_if<Song>(&clip.recipe);
    if (!song) {
        pcm(name);
        return true;
    }
    if (!clip.render) clip.render = std::make_unique<MusicRender>(*song);
    if (!clip.rendered) {
        clip.rendered = clip.render->renderNotes(notes);
        return false;
    }
    // Finishing the mix (its peak, then its samples) comes in pieces too.
    if (!clip.render->finishSome(notes * kFinishedPerNote)) return false;
    clip.pcm = clip.render->finish();
    clip.render.reset();
    return true;
}

double SoundBank::seconds(std::string_view name) const {
    return std::visit([](const auto& recipe) { return recipe.seconds(); }, find(name).recipe);
}

std::vector<std::string> SoundBank::names() const {
    std::vector<std::string> out;
    out.reserve(clips_.size());
    for (const auto& [name, _] : clips_)
        out.push_back(name);
    return out;
}

}  // namespace synth
