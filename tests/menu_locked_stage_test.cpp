// A locked stage answers a press: a short shake that always ends where it began, and the
// locked sound; an open one opens its story, silently and without a shake.
#include <gtest/gtest.h>

#include "app/session/session.h"
#include "frontend/stage_unlock.h"
#include "save/keys.h"
#include "tests/game_session.h"

namespace {

struct StageSelect {
    StageSelect() : session(testing_support::gameSessionOptions()) {
        session.engine().loadSceneNow("StageSelect");
        session.frames(2);
    }
    core::Object& at(const char* path) {
        core::Object* o = session.engine().findPath(path);
        EXPECT_NE(o, nullptr) << path;
        return *o;
    }
    void press(const char* path) {
        session.engine().queueClick(at(path));
        session.step();
    }
    bool lockedSounds() { return at("Sounds/Locked").audio()->isPlaying(); }
    app::Session session;
};

TEST(LockedStage, APressShakesTheButtonAndSaysNo) {
    for (const char* path : {"Canvas/Stages/Stage3", "Canvas/Stages/Infinity"}) {
        StageSelect menu;
        core::Vec3 home = menu.at(path).position;
        menu.press(path);
        EXPECT_TRUE(menu.lockedSounds()) << path;
        EXPECT_FALSE(menu.at("Canvas/ScenarioCanvas").activeSelf()) << path;
        bool moved = false;
        for (int i = 0; i < 30; ++i) {
            menu.session.step();
            core::Vec3 p = menu.at(path).position;
            moved = moved || p.x != home.x;
            EXPECT_EQ(p.y, home.y) << path;
        }
        EXPECT_TRUE(moved) << path;
        EXPECT_EQ(menu.at(path).position, home) << path << ": the shake is over, and home";
    }
}

TEST(LockedStage, PressesDuringAShakeOrAHideNeverLeaveItAway) {
    StageSelect menu;
    const char* path = "Canvas/Stages/Stage2";
    core::Vec3 home = menu.at(path).position;
    // Pressed again and again mid-shake.
    for (int i = 0; i < 5; ++i) {
        menu.press(path);
        menu.session.frames(2);
    }
    menu.session.frames(30);
    EXPECT_EQ(menu.at(path).position, home);
    // Hidden mid-shake (the story opened over it), shown again.
    menu.press(path);
    menu.session.frames(2);
    EXPECT_NE(menu.at(path).position, home);
    menu.at("Canvas/Stages").setActive(false);
    menu.session.step();
    menu.at("Canvas/Stages").setActive(true);
    menu.session.frames(2);
    EXPECT_EQ(menu.at(path).position, home);
}

TEST(LockedStage, AnOpenStageOpensItsStoryWithoutAShake) {
    StageSelect menu;
    save::write(menu.session.prefs(), save::stageClear(2), save::kClearValue);
    const char* path = "Canvas/Stages/Stage3";
    core::Vec3 home = menu.at(path).position;
    menu.press(path);
    EXPECT_FALSE(menu.lockedSounds());
    EXPECT_TRUE(menu.at("Canvas/ScenarioCanvas").activeSelf());
    EXPECT_EQ(menu.at(path).position, home);
}

}  // namespace

namespace {

// The last stage's button, shut and then opened by the sixth stage's clear: the opened look is
// the stage list's own picture and the caption shows, not only the press that gets through.
TEST(LockedStage, TheSixthClearShowsTheLastStageOpen) {
    struct Case {
        const char* sixth;  // what the store holds under the sixth stage's key
        bool open;
    };
    for (const Case& c : {Case{"", false}, Case{"Clear", true}}) {
        SCOPED_TRACE(c.sixth);
        app::SessionOptions o = testing_support::gameSessionOptions();
        app::Session session(o);
        save::write(session.prefs(), save::stageClear(6), c.sixth);
        session.engine().loadSceneNow("StageSelect");
        session.frames(2);
        core::Engine& e = session.engine();
        const core::Object* button = e.findPath("Canvas/Stages/Stage7");
        const frontend::StageUnlock* unlock = e.findFirst<frontend::StageUnlock>();
        ASSERT_TRUE(button && button->image() && unlock);
        EXPECT_EQ(button->image()->sprite == unlock->lockImage.name, c.open)
            << button->image()->sprite;
        EXPECT_EQ(e.findPath("Canvas/Stages/Stage7/StageText")->activeSelf(), c.open);
    }
}

}  // namespace
