// A press on the title goes where a player expects: anywhere on the picture starts the game (the
// logo and the prompt included, which are drawn over the start button's area), and the menu
// buttons take their own presses. The driver's clicks skip this hit test, so it is shown here.
#include <gtest/gtest.h>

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
