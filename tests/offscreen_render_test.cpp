// The picture the window draws, rendered offscreen: black bars and the camera's clear colour,
// sprites, plain rectangles, gauges, animator looks, pressed buttons, world placement and text,
// and that nothing is rasterised again while nothing changes.
#ifdef STUDYROOM_HAVE_SDL

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <string>

#include "platform/sdl/offscreen.h"
#include "platform/sdl/scene_renderer.h"
#include "platform/sdl/sdl_handles.h"
#include "tests/engine_fixture.h"

namespace {

using platform::sdl::RendererPtr;
using platform::sdl::SceneRenderer;
using platform::sdl::SurfacePtr;
using testing_support::EngineFixture;

struct Rgb {
    int r, g, b;
};

// One flat colour, so a drawn sprite can be sampled at any inner point whatever its scaled size.
// The colour goes into the attribute unescaped.
std::string solidSvg(const char* colour) {
    return std::string(R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100" )") +
           R"(viewBox="0 0 100 100"><rect width="100" height="100" fill=")" + colour + "\"/></svg>";
}

// A software target of the given size with a renderer on it, like the screenshot's.
struct Target {
    Target(int w, int h)
        : surface(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888)),
          renderer(SDL_CreateSoftwareRenderer(surface.get())) {}
    Rgb at(int x, int y) const {
        // pitch is the row length in bytes and may include padding, so the row is found on a byte
        // pointer before the cast to 32-bit pixels. x and y are not checked and must lie inside
        // the surface.
        auto* row = static_cast<const Uint8*>(surface->pixels) + y * surface->pitch;
        Uint32 p = reinterpret_cast<const Uint32*>(row)[x];
        Uint8 r, g, b, a;
        SDL_GetRGBA(p, surface->format, &r, &g, &b, &a);
        return {r, g, b};
    }
    // Must stay above renderer: the renderer is created on this surface and, as the later member,
    // is destroyed before it.
    SurfacePtr surface;
    RendererPtr renderer;
};

// Channels are compared one by one and the limit is inclusive: by default 243 still passes for
// 255, and 242 does not.
bool near(Rgb a, Rgb b, int tolerance = 12) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

const Rgb kBlack{0, 0, 0}, kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255},
    kYellow{255, 255, 0};

struct RenderFixture : EngineFixture {
    // The members are built before this body runs, so scene already exists when the sprites are
    // written.
    RenderFixture() {
        writeFile("sprites/blue.svg", solidSvg("#0000ff"));
        writeFile("sprites/yellow.svg", solidSvg("#ffff00"));
        writeFile("sprites/red.svg", solidSvg("#ff0000"));
    }
    // Takes the inside of a JSON array: objects separated by commas, without brackets. Later ones
    // are drawn over earlier ones.
    void load(const std::string& objects) {
        writeScene("S", R"({"objects": [)" + objects + "]}");
        engine->loadSceneNow("S");
    }
    // A 1920 x 1080 picture drawn at a tenth of its size keeps the arithmetic readable.
    Target target{192, 108};
    SceneRenderer scene{target.renderer.get(), dataDir, log};
    // pressed counts for this one draw; the next draw without it shows the button's normal look
    // again.
    void draw(const core::Object* pressed = nullptr) { scene.draw(*engine, pressed); }
};

TEST(OffscreenRender, BlackBarsOutsideTheViewportAndTheClearColourInside) {
    RenderFixture f;
    // The viewport starts a quarter in and is half as wide as the screen: x 48..144 of the target,
    // so 10 and 181 fall in the bars.
    f.load(R"({"name": "Cam", "camera": {"viewport": [0.25, 0, 0.5, 1], "clear": "#00ff00"}})");
    f.draw();
    EXPECT_TRUE(near(f.target.at(10, 54), kBlack));
    EXPECT_TRUE(near(f.target.at(181, 54), kBlack));
    EXPECT_TRUE(near(f.target.at(96, 54), kGreen));
}

TEST(OffscreenRender, ViewportFractionsCountFromTheBottom) {
    RenderFixture f;
    // The lower half is y 54..108 in the target, where y grows downwards. Counted from the top,
    // the two colours would swap.
    f.load(R"({"name": "Cam", "camera": {"viewport": [0, 0, 1, 0.5], "clear": "#ff0000"}})");
    f.draw();
    EXPECT_TRUE(near(f.target.at(96, 20), kBlack));
    EXPECT_TRUE(near(f.target.at(96, 90), kRed));
}

TEST(OffscreenRender, SpritesRectanglesAndWorldObjectsLandWhereTheLayoutPutsThem) {
    RenderFixture f;
    // pos is the centre: 200 with size 200 spans 100..300, which is 10..30 in the target, so the
    // middle is sampled at 20.
    f.load(R"({"name": "Cam", "camera": {}},
              {"name": "Plain", "pos": [200, 200], "size": [200, 200], "image": {"color": "#00ff00"}},
              {"name": "Sprite", "pos": [1700, 200], "size": [200, 200], "image": {"sprite": "blue"}},
              {"name": "Far", "space": "world", "pos": [0, 0], "size": [200, 200],
               "image": {"sprite": "yellow"}},
              {"name": "Hidden", "active": false, "pos": [200, 900], "size": [200, 200],
               "image": {"sprite": "red"}})");
    f.draw();
    EXPECT_TRUE(near(f.target.at(20, 20), kGreen));
    EXPECT_TRUE(near(f.target.at(170, 20), kBlue));
    EXPECT_TRUE(near(f.target.at(96, 54), kYellow));  // world origin: the screen's centre
    EXPECT_TRUE(near(f.target.at(20, 90), kBlack));   // hidden objects are not drawn
    EXPECT_TRUE(near(f.target.at(60, 20), kBlack));   // nothing between them
}

TEST(OffscreenRender, LaterObjectsAreDrawnOnTopAndColoursTint) {
    RenderFixture f;
    // Under covers rows 14..94 of the target and Over only 44..64, so row 25 shows the lower
    // sprite alone. The tint multiplies by channel: (255, 255, 0) times (1, 0, 0) is (255, 0, 0).
    f.load(R"({"name": "Cam", "camera": {}},
              {"name": "Under", "pos": [960, 540], "size": [800, 800], "image": {"sprite": "blue"}},
              {"name": "Over", "pos": [960, 540], "size": [200, 200],
               "image": {"sprite": "yellow", "color": [1, 0, 0, 1]}})");
    f.draw();
    EXPECT_TRUE(near(f.target.at(96, 54), kRed));  // yellow times red
    EXPECT_TRUE(near(f.target.at(96, 25), kBlue));
}

TEST(OffscreenRender, GaugeShowsThePartOfItsPictureUpToTheSliderValue) {
    RenderFixture f;
    f.load(R"({"name": "Cam", "camera": {}},
              {"name": "Gauge", "pos": [960, 540], "size": [1000, 200], "slider": {"min": 0, "max": 10, "value": 2.5},
               "image": {"sprite": "blue", "fill": true}})");
    f.draw();
    // The gauge spans x 46..146 of the target; a quarter of it is 46..71.
    EXPECT_TRUE(near(f.target.at(50, 54), kBlue));
    EXPECT_TRUE(near(f.target.at(68, 54), kBlue));
    EXPECT_TRUE(near(f.target.at(76, 54), kBlack));
    // At the minimum nothing of the picture may show, and the blue left by the draw before must be
    // gone too.
    f.engine->findPath("Gauge")->slider()->setValue(0);
    f.draw();
    EXPECT_TRUE(near(f.target.at(50, 54), kBlack));
}

TEST(OffscreenRender, AnimatorShowsTheLookOfItsFlagElseIdleAndButtonsTheirPressedLook) {
    RenderFixture f;
    f.load(R"({"name": "Cam", "camera": {}},
              {"name": "Anim", "pos": [480, 540], "size": [400, 400],
               "animator": {"flags": ["On"], "idle": "blue", "looks": [{"flag": "On", "frames": ["red", "yellow"], "fps": 1}]}},
              {"name": "Btn", "pos": [1440, 540], "size": [400, 400], "image": {"sprite": "blue"},
               "button": {"pressed": "yellow"}})");
    core::Object* anim = f.engine->findPath("Anim");
    core::Object* btn = f.engine->findPath("Btn");
    f.draw();
    EXPECT_TRUE(near(f.target.at(48, 54), kBlue));
    EXPECT_TRUE(near(f.target.at(144, 54), kBlue));
    anim->animator()->setBool("On", true);
    // No time has passed since the flag was set, so the look shows its first frame, red.
    f.draw(btn);
    EXPECT_TRUE(near(f.target.at(48, 54), kRed));
    EXPECT_TRUE(near(f.target.at(144, 54), kYellow));
    f.step(1.0);  // one second at one frame a second: the second frame of the look
    f.draw();
    EXPECT_TRUE(near(f.target.at(48, 54), kYellow));
    EXPECT_TRUE(near(f.target.at(144, 54), kBlue));
}

// Counts the pixels that differ clearly from the background, with x1 and y1 excluded. The
// tolerance of 40, wider than near's default, keeps faint smoothed edges from counting as ink.
int inkIn(const Target& t, int x0, int y0, int x1, int y1, Rgb background) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            n += !near(t.at(x, y), background, 40);
    return n;
}

TEST(OffscreenRender, HangulLabelsAreDrawnAsTheirOwnGlyphs) {
    RenderFixture f;
    f.load(R"({"name": "Cam", "camera": {}},
              {"name": "A", "pos": [480, 540], "size": [800, 400], "label": {"text": "가", "size": 300}},
              {"name": "B", "pos": [1440, 540], "size": [800, 400], "label": {"text": "나", "size": 300}})");
    f.draw();
    // Both windows are 80 by 80 and centred on their labels, at x 48 and 144. The second is the
    // first moved by 96 pixels, which lets the loop below compare the glyphs point by point.
    int a = inkIn(f.target, 8, 14, 88, 94, kBlack), b = inkIn(f.target, 104, 14, 184, 94, kBlack);
    EXPECT_GT(a, 50);
    EXPECT_GT(b, 50);
    // A font without Hangul would draw the same box twice.
    int differ = 0;
    for (int y = 14; y < 94; ++y)
        for (int x = 0; x < 80; ++x)
            differ += !near(f.target.at(8 + x, y), f.target.at(104 + x, y), 60);
    EXPECT_GT(differ, 30);
}

TEST(OffscreenRender, LabelsAlignInsideTheirRectangle) {
    RenderFixture f;
    // Both boxes span x 6..186 of the target, L on rows 10..30 and R on rows 70..90. At size 120
    // the letters are about 12 pixels high, so the pair fits near one end and the strip at the
    // other end must be empty.
    f.load(R"({"name": "Cam", "camera": {}},
              {"name": "L", "pos": [960, 200], "size": [1800, 200], "label": {"text": "AB", "size": 120, "align": "left"}},
              {"name": "R", "pos": [960, 800], "size": [1800, 200], "label": {"text": "AB", "size": 120, "align": "right"}})");
    f.draw();
    EXPECT_GT(inkIn(f.target, 6, 10, 40, 30, kBlack), 10);
    EXPECT_EQ(inkIn(f.target, 150, 10, 186, 30, kBlack), 0);
    EXPECT_EQ(inkIn(f.target, 6, 70, 40, 90, kBlack), 0);
    EXPECT_GT(inkIn(f.target, 150, 70, 186, 90, kBlack), 10);
}

TEST(OffscreenRender, ACaptionTooWideForItsBoxIsSetSmallerNotCutOrSpilled) {
    RenderFixture f;
    // At size 200 a letter is about 20 pixels high in the target, and twenty characters need far
    // more than the box's 60 pixels, so the caption fits only if it is shrunk.
    f.load(R"({"name": "Cam", "camera": {}},
              {"name": "Long", "pos": [960, 540], "size": [600, 200],
               "label": {"text": "다음 스테이지 / Next stage", "size": 200}})");
    f.draw();
    // The box spans x 66..126 of the target.
    EXPECT_GT(inkIn(f.target, 66, 44, 126, 64, kBlack), 40);
    // Checked over the full height from two pixels outside the box, which leaves room for a soft
    // edge but not for spilled text.
    EXPECT_EQ(inkIn(f.target, 0, 0, 64, 108, kBlack), 0);
    EXPECT_EQ(inkIn(f.target, 128, 0, 192, 108, kBlack), 0);
}

TEST(OffscreenRender, NothingIsRasterisedAgainUntilItChanges) {
    RenderFixture f;
    f.load(R"({"name": "Cam", "camera": {}},
              {"name": "S", "pos": [480, 540], "size": [400, 400], "image": {"sprite": "blue"}},
              {"name": "T", "pos": [1440, 540], "size": [800, 400], "label": {"text": "하나", "size": 100}})");
    f.draw();
    // The baseline for the checks below: the counters add up over the life of scene, and one
    // sprite and one label make one each.
    std::size_t sprites = f.scene.spriteRasterisations(), texts = f.scene.textRenders();
    EXPECT_EQ(sprites, 1u);
    EXPECT_EQ(texts, 1u);
    for (int i = 0; i < 5; ++i)
        f.draw();
    EXPECT_EQ(f.scene.spriteRasterisations(), sprites);
    EXPECT_EQ(f.scene.textRenders(), texts);
    core::TextLabel* label = f.engine->findPath("T")->label();
    label->setColor({1, 0, 0, 0.5f});  // a blink: only the tint changes
    f.draw();
    EXPECT_EQ(f.scene.textRenders(), texts);
    label->setText("둘");
    // Two draws follow the new text, but it is rendered in the first and reused in the second,
    // hence one more and not two.
    f.draw();
    f.draw();
    EXPECT_EQ(f.scene.textRenders(), texts + 1);
}

TEST(OffscreenRender, ScreenshotIsSavedAtTheScreenSizeTimesTheScale) {
    RenderFixture f;
    f.load(R"({"name": "Cam", "camera": {"clear": "#ff0000"}})");
    struct Case {
        int scale, width, height;
    };
    // A scale of 2 turns 64 by 36 into 128 by 72; a scale of 0 counts as 1 and gives 64 by 36.
    // Both cases use the same path, so the second picture must replace the first.
    for (Case c : {Case{2, 64, 36}, Case{0, 64, 36}}) {
        std::string path = f.dataDir + "/shot.png";
        ASSERT_TRUE(platform::sdl::renderScreenshot(*f.engine, path, c.scale, c.width, c.height));
        SurfacePtr png(IMG_Load(path.c_str()));
        ASSERT_TRUE(png);
        int scale = c.scale < 1 ? 1 : c.scale;
        EXPECT_EQ(png->w, c.width * scale);
        EXPECT_EQ(png->h, c.height * scale);
    }
}

TEST(OffscreenRender, ScreenshotToAnUnwritablePlaceFailsAndSaysWhy) {
    RenderFixture f;
    f.load(R"({"name": "Cam", "camera": {}})");
    // The directory does not exist, so the file cannot be created; the call reports this by
    // returning false, and the log has to name the file.
    EXPECT_FALSE(platform::sdl::renderScreenshot(*f.engine, f.dataDir + "/no/such/dir/x.png", 1));
    EXPECT_TRUE(f.log.has("x.png"));
}

}  // namespace

#endif  // STUDYROOM_HAVE_SDL
