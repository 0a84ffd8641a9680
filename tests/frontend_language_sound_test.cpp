// The language rule and the sound components of the front end, where a scene script cannot see
// far enough: every pair of flag and stored value, the repeating sound's timing on the recorded
// sound calls, the one menu player across loads, and the first launch's volumes.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "app/session/session.h"
#include "core/memory_storage.h"
#include "frontend/audio_play.h"
#include "frontend/game_day_volumes.h"
#include "frontend/language_rule.h"
#include "game/register_game.h"
#include "save/keys.h"
#include "tests/engine_fixture.h"
#include "tests/game_session.h"

namespace {

using frontend::Language;
using platform::RecordingAudio;

TEST(LanguageRule, EnglishWinsWhenEitherSaysEnglishAndOtherValuesLeaveTheText) {
    struct Case {
        int flag, stored;
        std::optional<Language> result;
    };
    const Case cases[] = {
        {0, 0, Language::Korean},  {0, 1, Language::English},  {1, 0, Language::English},
        {1, 1, Language::English}, {2, 0, Language::Korean},   {0, 7, Language::Korean},
        {2, 1, Language::English}, {-1, 1, Language::English}, {2, 7, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(frontend::byRule(c.flag, c.stored), c.result) << c.flag << "/" << c.stored;
}

int playsOf(const RecordingAudio& audio, int source) {
    return static_cast<int>(std::count_if(
        audio.events().begin(), audio.events().end(), [&](const RecordingAudio::Event& e) {
            return e.source == source && e.kind == RecordingAudio::Kind::Play;
        }));
}

TEST(AudioPlay, PlaysOnShowThenEveryIntervalAndNotWhileHidden) {
    testing_support::EngineFixture f;
    core::Object& o = f.engine->createObject("Tick");
    core::AudioSource& source = o.addAudio();
    source.clip = f.engine->clip("tap");
    auto& player = o.add<frontend::AudioPlay>();
    player.audioS.reset(&o);
    player.time = 1.0f;
    const double dt = 1.0 / 64.0;
    f.engine->activateNewObjects();
    EXPECT_EQ(playsOf(f.audio, source.id()), 1);  // at once when shown
    for (int i = 0; i < 63; ++i)
        f.step(dt);
    EXPECT_EQ(playsOf(f.audio, source.id()), 1);
    f.step(dt);
    EXPECT_EQ(playsOf(f.audio, source.id()), 2);  // one second later
    // Hidden half-way through the wait: nothing until it is shown again, however long.
    for (int i = 0; i < 32; ++i)
        f.step(dt);
    o.setActive(false);
    for (int i = 0; i < 64 * 3; ++i)
        f.step(dt);
    EXPECT_EQ(playsOf(f.audio, source.id()), 2);
    o.setActive(true);
    EXPECT_EQ(playsOf(f.audio, source.id()), 3);  // at once on showing
    // A fresh wait from the showing, not the rest of the old one.
    for (int i = 0; i < 63; ++i)
        f.step(dt);
    EXPECT_EQ(playsOf(f.audio, source.id()), 3);
    f.step(dt);
    EXPECT_EQ(playsOf(f.audio, source.id()), 4);
}

class MenuScenes : public ::testing::Test {
  protected:
    MenuScenes() : session_(options()) {}
    ~MenuScenes() override {}
    static app::SessionOptions options() { return testing_support::gameSessionOptions(); }
    core::Engine& engine() { return session_.engine(); }
    void load(const char* scene) {
        engine().loadScene(scene);
        session_.frames(2);
    }
    std::vector<core::Object*> players() {
        std::vector<core::Object*> found;
        engine().visitAll([&](core::Object& o) {
            if (o.name() == "BackgroundMusic" && !o.destroyed()) found.push_back(&o);
            return true;
        });
        return found;
    }
    app::Session session_;
};

TEST_F(MenuScenes, OneMenuPlayerAcrossLoadsPausedForTheDayAndStartedAgain) {
    load("Option");
    auto first = players();
    ASSERT_EQ(first.size(), 1u);
    core::Object* music = first[0];
    EXPECT_TRUE(music->keptAcrossLoads());
    EXPECT_TRUE(music->audio()->isPlaying());
    const int id = music->audio()->id();

    load("InGame");
    ASSERT_EQ(players(), first);
    EXPECT_FALSE(music->audio()->isPlaying());

    // Back in a menu, the kept player starts again and the scene's own copy is taken away
    // before it could sound; so also from one menu scene to the next.
    load("Option");
    load("Option");
    EXPECT_EQ(players(), first);
    EXPECT_TRUE(music->audio()->isPlaying());
    auto& events = session_.recording().events();
    const core::Clip tune = engine().clip("music_menu");
    int tunePlays = 0, pauses = 0;
    for (const auto& e : events) {
        if (e.kind == RecordingAudio::Kind::Play && e.clip == tune.id) {
            ++tunePlays;
            EXPECT_EQ(e.source, id) << "a second player started the menu tune";
        }
        if (e.kind == RecordingAudio::Kind::Pause && e.source == id) ++pauses;
    }
    EXPECT_EQ(tunePlays, 2);
    EXPECT_EQ(pauses, 1);
}

TEST(FirstLaunchVolumes, AbsentVolumesBecomeFullAndStoredOnesStay) {
    struct Case {
        std::optional<float> back, effects;
        float backAfter, effectsAfter;
    };
    const Case cases[] = {
        {std::nullopt, std::nullopt, 1.0f, 1.0f},
        {0.3f, std::nullopt, 0.3f, 1.0f},
        {0.0f, 0.5f, 0.0f, 0.5f},
    };
    for (const auto& c : cases) {
        core::Log log;
        log.setEcho(false);
        core::MemoryStorage storage;
        core::Prefs prefs(storage, log);
        if (c.back) save::write(prefs, save::kBackVol, *c.back);
        if (c.effects) save::write(prefs, save::kSoundEffectVol, *c.effects);
        frontend::storeFirstLaunchVolumes(prefs);
        // The game day's own readers, which take an absent volume as silence.
        EXPECT_EQ(save::read(prefs, save::kBackVol), c.backAfter);
        EXPECT_EQ(save::read(prefs, save::kSoundEffectVol), c.effectsAfter);
    }
}

}  // namespace
