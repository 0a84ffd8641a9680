// The label animations over many frames: the blink's alpha and period, the bob's depth and
// period, and the logo's language, which follows the device and never the stored choice.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "app/session/session.h"
#include "frontend/label_animations.h"
#include "game/register_game.h"
#include "save/keys.h"
#include "tests/game_session.h"

namespace {

app::SessionOptions options(const std::string& language) {
    app::SessionOptions o = testing_support::gameSessionOptions();
    o.language = language;
    o.step = 1.0 / 60.0;
    return o;
}

TEST(BlinkAnim, FadesToHalfAndBackEveryTwoSecondsAndNeverBelowHalf) {
    app::Session s(options("en"));
    core::Object& prompt = s.engine().createObject("Prompt");
    prompt.addLabel().color = {0.2f, 0.3f, 0.4f, 1};
    auto& blink = prompt.add<frontend::BlinkAnim>();
    blink.obj.reset(&prompt);
    s.engine().activateNewObjects();
    float lowest = 2, highest = 0;
    int resets = 0, lastReset = -1, period = 0;
    float before = 0;
    for (int frame = 0; frame < 60 * 7; ++frame) {
        s.step();
        const core::Color c = prompt.label()->color;
        EXPECT_EQ(c.r, 1.0f);
        EXPECT_EQ(c.b, 1.0f);
        lowest = std::min(lowest, c.a);
        highest = std::max(highest, c.a);
        if (frame == 59) {
            EXPECT_NEAR(c.a, 0.5f, 0.01f);  // one second in: at its faintest
        }
        if (blink.time < before) {
            if (lastReset >= 0) period = frame - lastReset;
            lastReset = frame;
            ++resets;
        }
        before = blink.time;
    }
    EXPECT_GE(lowest, 0.5f);
    EXPECT_LE(highest, 1.0f + 2.0f / 60.0f);  // the frame that passes 2 s, before the restart
    EXPECT_EQ(resets, 3);
    // The cycle restarts on the first frame past two seconds: 121 frames at 60 a second.
    EXPECT_EQ(period, 121);
}

TEST(SpringAnim, BobsTenUnitsDownAndBackAtTheCentreInTheDevicesLanguage) {
    struct Case {
        const char* device;
        int stored;
        const char* shown;
        const char* hidden;
    };
    const Case cases[] = {{"ko", 1, "title_kor", "title_eng"}, {"en", 0, "title_eng", "title_kor"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.device);
        app::Session s(options(c.device));
        save::write(s.prefs(), save::kLanguage, c.stored);
        core::Object& logo = s.engine().createObject("Logo");
        logo.position = {700, 300, 0};
        s.engine().createObject("title_kor", &logo);
        s.engine().createObject("title_eng", &logo);
        auto& spring = logo.add<frontend::SpringAnim>();
        spring.obj.reset(&logo);
        s.engine().activateNewObjects();
        float deepest = 0, highest = 1000;
        for (int frame = 0; frame < 60 * 5; ++frame) {
            s.step();
            EXPECT_EQ(logo.position.x, 960.0f);
            deepest = std::max(deepest, logo.position.y);
            highest = std::min(highest, logo.position.y);
            if (frame == 60) {
                EXPECT_NEAR(logo.position.y, 310.0f, 0.2f);  // a second in
            }
        }
        EXPECT_LE(deepest, 310.0f);
        EXPECT_GE(highest, 300.0f);
        EXPECT_GT(deepest, 309.5f);
        EXPECT_TRUE(logo.child(c.shown)->activeSelf());
        EXPECT_FALSE(logo.child(c.hidden)->activeSelf());
    }
}

}  // namespace
