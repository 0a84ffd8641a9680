// The menu music starts at the stored music volume, also in a new run of the game on the same
// save, and again when it comes back after a day; never at full until the settings are opened.
#include <gtest/gtest.h>

#include <optional>

#include "app/session/session.h"
#include "save/keys.h"
#include "tests/game_session.h"
#include "tests/store_files.h"

namespace {

app::SessionOptions onFolder(const store_files::TempDir& dir) {
    app::SessionOptions o = testing_support::gameSessionOptions();
    o.saveDir = dir.path.string();
    return o;
}

const core::AudioSource* menuMusic(app::Session& session) {
    const core::Object* music = session.engine().findShown("BackgroundMusic");
    return music ? music->audio() : nullptr;
}

TEST(MenuMusicVolume, TheStoredVolumeHoldsFromTheFirstNoteOfTheNextRun) {
    struct Case {
        std::optional<float> stored;  // written by the run before
        float heard;
    };
    const Case cases[] = {{0.0f, 0.0f}, {0.35f, 0.35f}, {1.0f, 1.0f}, {std::nullopt, 1.0f}};
    for (const Case& c : cases) {
        store_files::TempDir dir;
        {
            app::Session first(onFolder(dir));
            if (c.stored) save::write(first.prefs(), save::kBackVol, *c.stored);
            first.flush();
        }
        app::Session next(onFolder(dir));
        next.engine().loadSceneNow("Main");
        next.frames(2);
        const core::AudioSource* music = menuMusic(next);
        ASSERT_NE(music, nullptr);
        EXPECT_TRUE(music->isPlaying());
        EXPECT_FLOAT_EQ(music->volume, c.heard) << (c.stored ? *c.stored : -1.0f);

        // The day pauses it; back at the stage select it plays on, still at that volume.
        next.engine().loadSceneNow("InGame");
        next.frames(2);
        next.engine().loadSceneNow("StageSelect");
        next.frames(2);
        music = menuMusic(next);
        ASSERT_NE(music, nullptr);
        EXPECT_TRUE(music->isPlaying());
        EXPECT_FLOAT_EQ(music->volume, c.heard);
    }
}

}  // namespace
