// A press on the title goes where a player expects: anywhere on the picture starts the game (the
// logo and the prompt included, which are drawn over the start button's area), and the menu
// buttons take their own presses. The driver's clicks skip this hit test, so it is shown here.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "app/session/session.h"
#include "core/engine.h"
#include "game/register_game.h"
#include "tests/game_session.h"

namespace {

TEST(TitlePointer, EveryPressOutsideTheMenuStartsTheGame) {
    struct Case {
        const char* what;
        core::Vec2 at;
        const char* target;
        const char* leadsTo;
    };
    const Case cases[] = {
        {"the logo", {960, 330}, "Canvas/Start", "StageSelect"},
        {"the touch prompt", {960, 790}, "Canvas/Start", "StageSelect"},
        {"the room", {200, 500}, "Canvas/Start", "StageSelect"},
        {"the options button", {420, 960}, "Canvas/Menu/Option", "Option"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        app::SessionOptions o = testing_support::gameSessionOptions();
        o.language = "en";
        o.step = 1.0 / 60.0;
        app::Session s(o);
        s.engine().loadSceneNow("Main");
        s.step();
        EXPECT_EQ(s.engine().pointerAt(c.at), s.engine().findPath(c.target));
        s.step();
        s.step();
        EXPECT_EQ(s.engine().sceneName(), c.leadsTo);
    }
}

}  // namespace

namespace {

// The options' volume rows on a phone: a press inside the row's touch margin, just off its
// rectangle, still moves the slider, one outside the margin does not; wherever it lands on the
// track, the volume lands on a whole tenth.
TEST(OptionsPointer, APressInTheMarginHitsTheSliderAndLandsOnATenth) {
    struct Case {
        const char* what;
        float across;  // from the rectangle's left edge, as a fraction of its width
        float off;     // above the rectangle's top edge, in margins (0: on its middle line)
        bool hits;
    };
    const Case cases[] = {
        {"in the middle", 0.5f, 0.0f, true},
        {"a third of the way", 0.33f, 0.0f, true},
        {"near the left end", 0.04f, 0.0f, true},
        {"just inside the margin", 0.77f, 0.8f, true},
        {"just outside the margin", 0.6f, 1.2f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        app::Session s(testing_support::gameSessionOptions());
        core::Engine& e = s.engine();
        e.loadSceneNow("Option");
        s.step();
        core::Object* hit = e.findPath("Canvas/Panel/Music/Hit");
        core::Object* fill = e.findPath("Canvas/Panel/Music/Fill");
        ASSERT_TRUE(hit && hit->touch() && fill && fill->slider());
        const float margin = hit->touch()->margin;
        ASSERT_GT(margin, 0.0f);
        const core::Rect r = hit->screenRect();
        const float before = fill->slider()->value();
        // y grows downwards on the screen: above the top edge is less than r.y.
        const core::Vec2 at{r.x + c.across * r.w, c.off > 0 ? r.y - c.off * margin : r.y + r.h / 2};
        EXPECT_EQ(e.pointerAt(at) == hit, c.hits);
        s.step();
        const float v = fill->slider()->value();
        if (!c.hits) {
            EXPECT_EQ(v, before);
            continue;
        }
        EXPECT_NEAR(v * 10.0f, std::round(v * 10.0f), 1e-4f) << v;
        const core::Rect track = fill->screenRect();
        EXPECT_NEAR(v, std::round((at.x - track.x) / track.w * 10.0f) / 10.0f, 1e-4f);
    }
}

}  // namespace
