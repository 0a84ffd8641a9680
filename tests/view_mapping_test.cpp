// From the window's pixels to the virtual screen and back: the camera viewport on the window
// (origin bottom left), clicks in the black bars going nowhere, and the letterbox of a scene
// without a camera.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "platform/common/view_mapping.h"

namespace {

using platform::PixelRect;

TEST(ViewMapping, ViewportFractionsCountFromTheBottomOfTheWindow) {
    // A 1000 x 800 window with the centred 16:9 band: y 0.1484375, height 0.703125.
    PixelRect v = platform::viewportPixels({0, 0.1484375f, 1, 0.703125f}, 1000, 800);
    EXPECT_FLOAT_EQ(v.x, 0);
    EXPECT_FLOAT_EQ(v.y, 118.75f);
    EXPECT_FLOAT_EQ(v.w, 1000);
    EXPECT_FLOAT_EQ(v.h, 562.5f);
    PixelRect top = platform::viewportPixels({0, 0.5f, 1, 0.5f}, 1000, 800);
    EXPECT_FLOAT_EQ(top.y, 0);
}

TEST(ViewMapping, WindowPointsMapToTheVirtualScreenAndBarsToNothing) {
    PixelRect v{160, 0, 960, 540};  // a 1280 x 540 window with side bars
    struct Case {
        float px, py;
        std::optional<core::Vec2> expected;
    };
    const std::vector<Case> cases = {
        {160, 0, core::Vec2{0, 0}},
        {640, 270, core::Vec2{960, 540}},
        {1119, 539, core::Vec2{1918, 1078}},
        {159, 270, std::nullopt},   // left bar
        {1120, 270, std::nullopt},  // right bar
        {640, 540, std::nullopt},   // below the picture
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.px << ", " << c.py);
        auto got = platform::toVirtual(v, c.px, c.py);
        ASSERT_EQ(got.has_value(), c.expected.has_value());
        if (got) {
            EXPECT_FLOAT_EQ(got->x, c.expected->x);
            EXPECT_FLOAT_EQ(got->y, c.expected->y);
        }
    }
    EXPECT_FALSE(platform::toVirtual(PixelRect{0, 0, 0, 0}, 0, 0));
}

TEST(ViewMapping, VirtualRectanglesScaleIntoTheViewport) {
    PixelRect r = platform::toPixels({160, 0, 960, 540}, {960, 540, 192, 108});
    EXPECT_FLOAT_EQ(r.x, 640);
    EXPECT_FLOAT_EQ(r.y, 270);
    EXPECT_FLOAT_EQ(r.w, 96);
    EXPECT_FLOAT_EQ(r.h, 54);
}

TEST(ViewMapping, WithoutACameraTheSceneIsLetterboxedAt16To9) {
    PixelRect wide = platform::letterbox(2160, 1080);
    EXPECT_FLOAT_EQ(wide.x, 120);
    EXPECT_FLOAT_EQ(wide.w, 1920);
    EXPECT_FLOAT_EQ(wide.h, 1080);
    PixelRect narrow = platform::letterbox(1024, 768);
    EXPECT_FLOAT_EQ(narrow.y, 96);
    EXPECT_FLOAT_EQ(narrow.h, 576);
}

}  // namespace
