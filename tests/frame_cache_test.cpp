// The window's kept picture: a frame that changes is drawn again only in short list of
// rectangles around its changes, and the picture it then shows is the one a full redraw makes.
#ifdef STUDYROOM_HAVE_SDL

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "platform/sdl/damage_rects.h"
#include "platform/sdl/frame_cache.h"
#include "platform/sdl/sdl_handles.h"

namespace {

using platform::sdl::DamageRects;
using platform::sdl::DrawCommand;
using platform::sdl::DrawList;
using platform::sdl::FrameCache;

// Feeds the rectangles in the order given, since each add may merge with what is already held, and
// returns a copy because the DamageRects dies here.
std::vector<SDL_Rect> rectsAfter(const std::vector<SDL_Rect>& added) {
    DamageRects d;
    for (const SDL_Rect& r : added)
        d.add(r);
    return d.rects();
}

TEST(DamageRects, MergesOnlyWhatOverlapsOrNearlyTouches) {
    struct Case {
        const char* what;
        std::vector<SDL_Rect> added;
        std::vector<SDL_Rect> expected;
    };
    // The gap limit is inclusive: a gap of kNear pixels merges, one more does not. The width 28 is
    // 10 + kNear + 10 with kNear at 8, so changing kNear means changing that number too. In the
    // bridge case the third rectangle spans x 5 to 105, overlapping both earlier ones, and all
    // three must end as one from 0 to 110.
    const Case cases[] = {
        {"far apart stay apart",
         {{0, 0, 10, 10}, {500, 500, 10, 10}},
         {{0, 0, 10, 10}, {500, 500, 10, 10}}},
        {"overlapping merge", {{0, 0, 10, 10}, {5, 5, 10, 10}}, {{0, 0, 15, 15}}},
        {"a few pixels apart merge",
         {{0, 0, 10, 10}, {10 + DamageRects::kNear, 0, 10, 10}},
         {{0, 0, 28, 10}}},
        {"just too far apart stay apart",
         {{0, 0, 10, 10}, {11 + DamageRects::kNear, 0, 10, 10}},
         {{0, 0, 10, 10}, {11 + DamageRects::kNear, 0, 10, 10}}},
        {"a bridge joins both sides",
         {{0, 0, 10, 10}, {100, 0, 10, 10}, {5, 0, 100, 10}},
         {{0, 0, 110, 10}}},
        {"empty ones are dropped", {{0, 0, 0, 10}, {3, 3, 4, -1}}, {}},
    };
    for (const Case& c : cases) {
        auto got = rectsAfter(c.added);
        // Stops the test on a wrong count. With equal counts and distinct expected rectangles,
        // finding each expected one below also rules out extras, whatever order the list keeps.
        ASSERT_EQ(got.size(), c.expected.size()) << c.what;
        for (const SDL_Rect& e : c.expected) {
            bool found = false;
            for (const SDL_Rect& g : got)
                found = found || (g.x == e.x && g.y == e.y && g.w == e.w && g.h == e.h);
            EXPECT_TRUE(found) << c.what << ": no " << e.x << "," << e.y << " " << e.w << "x"
                               << e.h;
        }
    }
}

TEST(DamageRects, AFullListMergesWhereItGrowsLeastAndCoversEverything) {
    DamageRects d;
    // Eight columns by five rows of 20-pixel squares, 200 apart. The 180-pixel gaps are far beyond
    // kNear, so closeness alone merges none of them and the cap has to.
    std::vector<SDL_Rect> added;
    for (int i = 0; i < 40; ++i)
        added.push_back({(i % 8) * 200, (i / 8) * 200, 20, 20});
    for (const SDL_Rect& r : added)
        d.add(r);
    EXPECT_LE(d.rects().size(), DamageRects::kMost);
    for (const SDL_Rect& r : added) {
        // A square counts as covered when a single kept rectangle holds it whole; being spread
        // over several is not enough.
        bool covered = false;
        for (const SDL_Rect& k : d.rects())
            covered = covered || (r.x >= k.x && r.y >= k.y && r.x + r.w <= k.x + k.w &&
                                  r.y + r.h <= k.y + k.h);
        EXPECT_TRUE(covered) << r.x << "," << r.y;
    }
    // Clipped after the coverage check, because the grid reaches x 1420 and y 820 and squares
    // beyond 500 would no longer be covered.
    d.clipTo(500, 500);
    for (const SDL_Rect& k : d.rects())
        EXPECT_TRUE(k.x >= 0 && k.y >= 0 && k.x + k.w <= 500 && k.y + k.h <= 500);
}

// A software target with a renderer on it, and its pixels.
struct Target {
    static constexpr int kW = 400, kH = 300;
    // Declared before the renderer that draws into it: members are destroyed in reverse order, so
    // the renderer goes first.
    platform::sdl::SurfacePtr surface{
        SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_ARGB8888)};
    platform::sdl::RendererPtr renderer{SDL_CreateSoftwareRenderer(surface.get())};
    std::vector<Uint32> pixels() const {
        std::vector<Uint32> out(static_cast<std::size_t>(kW * kH));
        // Copied row by row because pitch, the bytes from one row to the next, may be larger than
        // kW * 4. The result holds no padding, so two targets compare by picture alone.
        for (int y = 0; y < kH; ++y)
            std::memcpy(&out[static_cast<std::size_t>(y * kW)],
                        static_cast<const Uint8*>(surface->pixels) + y * surface->pitch,
                        kW * sizeof(Uint32));
        return out;
    }
};

DrawCommand box(float x, float y, float w, float h, Uint8 r, Uint8 g, Uint8 b) {
    DrawCommand c;
    c.dst = {x, y, w, h};
    c.color = {r, g, b, 255};
    return c;
}

// Size, view and clear colour are the same for each frame, so two lists differ by their commands
// alone.
DrawList frameOf(std::vector<DrawCommand> commands) {
    DrawList l;
    l.targetW = Target::kW;
    l.targetH = Target::kH;
    l.view = {0, 0, Target::kW, Target::kH};
    l.clear = {20, 30, 40, 255};
    l.commands = std::move(commands);
    return l;
}

TEST(FrameCache, AChangedFrameRedrawsSmallRectanglesAndShowsWhatAFullRedrawWould) {
    // The third box lies inside the second, x 160 to 170 within 150 to 190, so erasing it must
    // bring back the part of the second it covered.
    const std::vector<DrawCommand> start{
        box(10, 10, 30, 20, 200, 0, 0), box(150, 100, 40, 40, 0, 200, 0),
        box(160, 110, 10, 10, 0, 0, 200), box(350, 250, 30, 30, 200, 200, 0)};
    struct Case {
        const char* what;
        std::function<void(std::vector<DrawCommand>&)> change;
        std::size_t rects;  // redrawn rectangles
    };
    // A move damages both the old and the new place: x 350 to 380 and 340 to 370 overlap, hence
    // one rectangle. Inserting or erasing in the middle shifts the later commands by one place,
    // and that shift alone must not count as a change.
    const Case cases[] = {
        {"one colour",
         [](auto& c) {
             c[0].color = {1, 2, 3, 255};
         },
         1},
        {"two far apart",
         [](auto& c) {
             c[0].color = {1, 2, 3, 255};
             c[3].color = {4, 5, 6, 255};
         },
         2},
        {"one moved", [](auto& c) { c[3].dst.x = 340; }, 1},
        {"one shown in the middle",
         [](auto& c) { c.insert(c.begin() + 2, box(60, 200, 20, 20, 9, 9, 9)); }, 1},
        {"one hidden under another", [](auto& c) { c.erase(c.begin() + 2); }, 1},
        {"the last one gone", [](auto& c) { c.pop_back(); }, 1},
    };
    for (const Case& k : cases) {
        // New for each case, so the count of partial redraws starts from zero and no pixels carry
        // over.
        Target cached, fresh;
        FrameCache cache(cached.renderer.get());
        // The first frame has no earlier picture to build on; it must report a change but not
        // count as a partial redraw, as the count of 1 below shows.
        ASSERT_TRUE(cache.update(frameOf(start)));
        std::vector<DrawCommand> next = start;
        k.change(next);
        DrawList after = frameOf(next);
        ASSERT_TRUE(cache.update(after)) << k.what;
        EXPECT_EQ(cache.partialRedraws(), 1u) << k.what;
        EXPECT_EQ(cache.lastDamage().rects().size(), k.rects) << k.what;
        // The limit is 12000 pixels. The largest change here, two recoloured boxes, covers 600 +
        // 900 = 1500.
        EXPECT_LT(cache.lastDamage().area(), Target::kW * Target::kH / 10) << k.what;
        // Must come before the pixels are read, as it puts the kept picture on the target. The
        // fresh target never saw the start frame, so anything stale left from it shows up as a
        // difference.
        cache.show();
        platform::sdl::replay(fresh.renderer.get(), after);
        EXPECT_TRUE(cached.pixels() == fresh.pixels()) << k.what;
        // The same frame again draws nothing.
        EXPECT_FALSE(cache.update(after)) << k.what;
    }
}

}  // namespace

#endif
