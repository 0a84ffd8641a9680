// Screen fitting: the centred 16:9 viewport on screens of every shape, the one-time resolution
// request for screens far from 16:9, and the screenshot key.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/register_frontend.h"
#include "frontend/screen_fitting.h"
#include "tests/engine_fixture.h"

namespace {

using testing_support::EngineFixture;

constexpr float kEps = 1e-6f;

void expectRect(const core::Rect& got, const core::Rect& want) {
    EXPECT_NEAR(got.x, want.x, kEps);
    EXPECT_NEAR(got.y, want.y, kEps);
    EXPECT_NEAR(got.w, want.w, kEps);
    EXPECT_NEAR(got.h, want.h, kEps);
}

const core::Rect kFull{0, 0, 1, 1};

struct FitCase {
    const char* name;
    int width, height;
    const char* component;
    bool requestsResolution;
    core::Rect viewport;  // after the first frame
};

const std::vector<FitCase> kFitCases = {
    {"16:9 stays full", 1920, 1080, "ScreenController", false, {0, 0, 1, 1}},
    {"2:1 gets side bars", 2160, 1080, "ScreenController", false, {0.0555556f, 0, 0.8888889f, 1}},
    {"slightly narrow gets thin top and bottom bars",
     1800,
     1024,
     "ScreenController",
     false,
     {0, 0.0056152f, 1, 0.98876953f}},
    {"16:10 asks for full screen and keeps the viewport",
     1600,
     1000,
     "ScreenController",
     true,
     {0, 0, 1, 1}},
    {"1.7 in 32-bit reals is just over the line and is fitted",
     1700,
     1000,
     "ScreenController",
     false,
     {0, 0.021875f, 1, 0.95625f}},
    {"4:3 is fitted by the camera component without a request",
     1600,
     1200,
     "CameraResolution",
     false,
     {0, 0.125f, 1, 0.75f}},
    {"16:10 is fitted by the camera component too",
     1600,
     1000,
     "CameraResolution",
     false,
     {0, 0.05f, 1, 0.9f}},
};

std::string cameraScene(const std::string& component, int superSize = 1) {
    return R"({"objects": [{"name": "Main Camera", "camera": {},
                "components": [{"type": ")" +
           component + R"("}, {"type": "Screenshot", "SuperSize": )" + std::to_string(superSize) +
           "}]}]}";
}

struct Shot {
    std::string path;
    int scale;
};

struct FittingFixture : EngineFixture {
    FittingFixture() : EngineFixture(frontend::registerFrontend) {
        display.shooter = [this](const std::string& path, int scale) {
            shots.push_back({path, scale});
            return true;
        };
    }
    core::Camera& camera() { return *engine->findPath("Main Camera")->camera(); }
    std::vector<Shot> shots;
};

TEST(FitViewport, MatchesTheTableOfScreens) {
    for (const auto& c : kFitCases) {
        if (c.requestsResolution) continue;  // no arithmetic happens for these
        SCOPED_TRACE(c.name);
        expectRect(frontend::fitViewport(frontend::screenAspect(c.width, c.height), kFull),
                   c.viewport);
    }
}

TEST(FitViewport, KeepsTheUntouchedSidesOfTheCurrentRectangle) {
    core::Rect narrowBand{0.25f, 0.5f, 0.5f, 0.5f};
    // Wider than 16:9: x and width change, y and height stay.
    expectRect(frontend::fitViewport(2.0f, narrowBand), {0.0555556f, 0.5f, 0.8888889f, 0.5f});
    // Narrower: y and height change, x and width stay.
    expectRect(frontend::fitViewport(4.0f / 3.0f, narrowBand), {0.25f, 0.125f, 0.5f, 0.75f});
}

TEST(ScreenFitting, FirstFrameOfEachScreen) {
    for (const auto& c : kFitCases) {
        SCOPED_TRACE(c.name);
        FittingFixture f;
        f.display.setSize(c.width, c.height);
        f.writeScene("S", cameraScene(c.component));
        f.engine->loadSceneNow("S");
        f.step();
        expectRect(f.camera().viewport, c.viewport);
        EXPECT_EQ(f.display.requests, c.requestsResolution ? 1 : 0);
        if (c.requestsResolution) {
            EXPECT_EQ(f.display.requestedW, 1920);
            EXPECT_EQ(f.display.requestedH, 1080);
            EXPECT_TRUE(f.display.requestedFull);
        }
    }
}

TEST(ScreenFitting, CameraResolutionFitsWhenCreatedBeforeAnyFrame) {
    FittingFixture f;
    f.display.setSize(1024, 768);
    f.writeScene("S", cameraScene("CameraResolution"));
    f.engine->loadSceneNow("S");
    expectRect(f.camera().viewport, {0, 0.125f, 1, 0.75f});
}

TEST(ScreenFitting, AResizeRefitsFromTheSceneViewportAndNeverAsksForFullScreen) {
    for (const char* component : {"ScreenController", "CameraResolution"}) {
        SCOPED_TRACE(component);
        FittingFixture f;
        f.display.setSize(2160, 1080);
        f.writeScene("S", cameraScene(component));
        f.engine->loadSceneNow("S");
        f.step();
        // From side bars to a 16:10 window: the side bars go, top and bottom bars come.
        f.display.setSize(1600, 1000);
        f.engine->notifyScreenResized();
        expectRect(f.camera().viewport, {0, 0.05f, 1, 0.9f});
        f.display.setSize(1280, 720);
        f.engine->notifyScreenResized();
        expectRect(f.camera().viewport, kFull);
        EXPECT_EQ(f.display.requests, 0);
    }
}

TEST(ScreenFitting, SceneViewportIsFittedNotReplaced) {
    FittingFixture f;
    f.display.setSize(2160, 1080);
    f.writeScene("S", R"({"objects": [{"name": "Main Camera",
        "camera": {"viewport": [0, 0, 1, 0.5]},
        "components": [{"type": "CameraResolution"}]}]})");
    f.engine->loadSceneNow("S");
    expectRect(f.camera().viewport, {0.0555556f, 0, 0.8888889f, 0.5f});
}

TEST(ScreenshotKey, SavesFsdEnlargedBySuperSizeOnlyInTheFrameOfTheKey) {
    FittingFixture f;
    f.writeScene("S", cameraScene("CameraResolution", 3));
    f.engine->loadSceneNow("S");
    f.step();
    EXPECT_TRUE(f.shots.empty());
    f.engine->queueKey(core::Key::M);
    f.step();
    EXPECT_TRUE(f.shots.empty());
    f.engine->queueKey(core::Key::S);
    f.step();
    ASSERT_EQ(f.shots.size(), 1u);
    EXPECT_EQ(f.shots[0].path, "fsd.png");
    EXPECT_EQ(f.shots[0].scale, 3);
    EXPECT_TRUE(f.log.has("fsd.png"));
    f.step();
    EXPECT_EQ(f.shots.size(), 1u);
}

}  // namespace
