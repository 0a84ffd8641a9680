// The day's small things on a phone: a press inside an object's touch margin, just off its
// picture, catches it as a press on it would; one just outside the margin leaves it be. The
// driver's clicks skip this hit test, so it is shown here.
#include <gtest/gtest.h>

#include <string>

#include "app/session/session.h"
#include "core/engine.h"
#include "state/game_state.h"
#include "tests/game_session.h"

namespace {

TEST(DayPointer, APressInTheMarginCatchesTheSnackAndTheMosquito) {
    struct Case {
        const char* what;
        const char* path;
        float off;  // left of the picture's left edge, in margins
        bool hits;
    };
    const Case cases[] = {
        {"the snack, on it", "Room/World/Snack", -0.5f, true},
        {"the snack, just inside its margin", "Room/World/Snack", 0.8f, true},
        {"the snack, just outside its margin", "Room/World/Snack", 1.2f, false},
        {"the mosquito, just inside its margin", "Room/World/Mosquito", 0.8f, true},
        {"the mosquito, just outside its margin", "Room/World/Mosquito", 1.2f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        app::SessionOptions o = testing_support::gameSessionOptions();
        o.step = 1.0 / 60.0;
        app::Session s(o);
        core::Engine& e = s.engine();
        state::session(e).stageDifficulty = 5;
        e.loadSceneNow("InGame");
        s.step();
        core::Object* thing = e.findPath(c.path);
        ASSERT_TRUE(thing && thing->touch());
        thing->setAbsolutePosition({0, 0, 0});
        thing->setActive(true);
        s.step();
        const float margin = thing->touch()->margin;
        ASSERT_GT(margin, 0.0f);
        const core::Rect r = thing->screenRect();
        state::day(e).hungryNum = 5.0f;
        state::tuning(e).catchMos = 1;
        EXPECT_EQ(e.pointerAt({r.x - c.off * margin, r.y + r.h / 2}) == thing, c.hits)
            << r.x << "," << r.y << " " << r.w << "x" << r.h;
        s.step();
        // A caught snack is eaten, the boy less hungry; a caught mosquito (one touch catches it
        // here) is gone too.
        EXPECT_EQ(!thing->activeSelf(), c.hits);
        if (std::string(c.path) == "Room/World/Snack") {
            EXPECT_EQ(state::day(e).hungryNum > 5.0f, c.hits);
        }
    }
}

}  // namespace
