#include "frontend/background_music.h"

#include "core/engine.h"
#include "core/registry.h"
#include "save/keys.h"

namespace frontend {

namespace {

constexpr std::string_view kMusicName = "BackgroundMusic";

core::Object* keptMusic(core::Engine& engine) {
    for (auto& root : engine.keptRoots())
        if (root->name() == kMusicName && !root->destroyed()) return root.get();
    return nullptr;
}

// A scene's own copy of the player, when a kept one exists already.
void dropSceneCopies(core::Engine& engine) {
    for (auto& root : engine.sceneRoots())
        if (root->name() == kMusicName && !root->destroyed()) {
            root->setActive(false);
            engine.destroy(*root);
        }
}

}  // namespace

core::Object* findBackgroundMusic(core::Engine& engine) {
    if (core::Object* kept = keptMusic(engine)) return kept;
    return engine.findShown(kMusicName);
}

void StartMusic::awake() {
    if (keptMusic(engine())) dropSceneCopies(engine());
    core::Object* found = findBackgroundMusic(engine());
    music.reset(found);
    audio.reset(found && found->audio() ? found : nullptr);
    core::AudioSource* source = audio.get();
    if (!source || source->isPlaying()) return;
    // The stored music volume from the first note, not only once the settings have been open;
    // the settings read a volume never written as full, and so does the music.
    source->setVolume(save::read(engine().prefs(), save::kBackVolOnSettings));
    source->play();
    engine().keepAcrossLoads(*found);
}

void StartMusic::describe(core::Registry& registry) {
    registry.add<StartMusic>("StartMusic")
        .state("music", &StartMusic::music)
        .state("audio", &StartMusic::audio);
}

void backstop::start() {
    core::Object* found = findBackgroundMusic(engine());
    music.reset(found);
    audio.reset(found && found->audio() ? found : nullptr);
    if (core::AudioSource* source = audio.get(); source && source->isPlaying()) source->pause();
}

void backstop::describe(core::Registry& registry) {
    registry.add<backstop>("backstop")
        .state("music", &backstop::music)
        .state("audio", &backstop::audio);
}

}  // namespace frontend
