// Headless, a one-time sound plays for as long as its recipe says, not a fixed guess.
#include <gtest/gtest.h>

#include "app/session/session.h"
#include "game/register_game.h"
#include "platform/synth/sound_bank.h"
#include "tests/game_session.h"

namespace {

TEST(SessionSound, AOneTimeClipPlaysForItsRecipesLength) {
    app::SessionOptions options = testing_support::gameSessionOptions();
    options.step = 1.0 / 100.0;
    app::Session session(options);
    double length = synth::SoundBank::fromFolder(STUDYROOM_SOURCE_DATA_DIR).seconds("gameover");
    ASSERT_GT(length, 0.1);
    ASSERT_NE(length, 1.0);

    core::Object& o = session.engine().createObject("Source");
    core::AudioSource& source = o.addAudio();
    source.clip = session.engine().clip("gameover");
    session.engine().activateNewObjects();
    session.step();
    source.play();
    session.frames(static_cast<int>(length * 100) - 5);
    EXPECT_TRUE(source.isPlaying());
    session.frames(10);
    EXPECT_FALSE(source.isPlaying());
}

}  // namespace
