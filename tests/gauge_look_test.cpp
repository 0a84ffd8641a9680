// The four gauges of the day look alike: each draws its track and a fill cut to its level, and
// the anger and laughing gauges, shown only during their activity, take both away when hidden.
#include <gtest/gtest.h>

#include "app/session/session.h"
#include "platform/common/looks.h"
#include "tests/game_session.h"

namespace {

struct Drawn {
    bool track = false;  // the dark track behind the bar
    float fill = -1;     // how much of the bar's fill shows; -1 when none is drawn
};

Drawn drawnGauge(app::Session& session, const std::string& path) {
    Drawn d;
    core::Object* gauge = session.engine().findPath(path);
    if (!gauge || !gauge->shown()) return d;
    auto consider = [&](const core::Object& o) {
        platform::ImageLook look;
        if (!o.shown() || !platform::imageLook(o, 0.0, false, look)) return;
        if (*look.sprite == "gauge_back") d.track = true;
        if (*look.sprite == "gauge_fill") d.fill = look.fill;
    };
    consider(*gauge);
    for (auto& child : gauge->children())
        consider(*child);
    // A track drawn as the bar's sibling, just before it.
    if (core::Object* track = session.engine().findPath(path + "Track")) consider(*track);
    return d;
}

TEST(GaugeLook, EveryGaugeDrawsItsTrackAndItsLevel) {
    app::SessionOptions o = testing_support::gameSessionOptions();
    app::Session session(o);
    session.engine().loadSceneNow("InGame");
    session.frames(2);
    struct Case {
        const char* path;
        float value;
    };
    const Case cases[] = {{"Canvas/HUD/Gauges/Stress", 2.5f},
                          {"Canvas/HUD/Gauges/Hunger", 7.5f},
                          {"Canvas/HUD/Gauges/Anger", 4.0f},
                          {"Canvas/HUD/Gauges/Laughing", 6.0f}};
    for (const Case& c : cases) {
        core::Object* gauge = session.engine().findPath(c.path);
        ASSERT_NE(gauge, nullptr) << c.path;
        ASSERT_NE(gauge->slider(), nullptr) << c.path;
        gauge->setActive(true);
        gauge->slider()->setValue(c.value);
        Drawn d = drawnGauge(session, c.path);
        EXPECT_TRUE(d.track) << c.path;
        EXPECT_FLOAT_EQ(d.fill, c.value / 10.0f) << c.path;
    }
    // Hidden with its activity over, a gauge leaves nothing behind.
    for (const char* path : {"Canvas/HUD/Gauges/Anger", "Canvas/HUD/Gauges/Laughing"}) {
        session.engine().findPath(path)->setActive(false);
        bool drawn = false;
        session.engine().visitShown([&](core::Object& o) {
            platform::ImageLook look;
            std::string p = o.path();
            if (p.rfind(path, 0) == 0 && platform::imageLook(o, 0.0, false, look)) drawn = true;
            return true;
        });
        EXPECT_FALSE(drawn) << path;
    }
}

}  // namespace
