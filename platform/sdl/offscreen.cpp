#include "platform/sdl/offscreen.h"

#include <SDL.h>
#include <SDL_image.h>

#include "core/engine.h"
#include "platform/sdl/scene_renderer.h"
#include "platform/sdl/sdl_handles.h"

namespace platform::sdl {

bool renderScreenshot(core::Engine& engine, const std::string& path, int scale, int width,
                      int height) {
    if (scale < 1) scale = 1;
    auto fail = [&](const std::string& what) {
        engine.log().line("screenshot " + path + ": " + what + ": " + SDL_GetError());
        return false;
    };
    if (width <= 0 || height <= 0) return fail("no screen size");
    // Each side fits in 64 bits (an int times an int); their product need not, so each side is
    // held to the limit before the area is. A surface's byte size must fit SDL's int arithmetic.
    constexpr long long kMaxPixels = 1LL << 28;
    long long w = static_cast<long long>(width) * scale, h = static_cast<long long>(height) * scale;
    if (w > kMaxPixels || h > kMaxPixels || w * h > kMaxPixels) return fail("picture too large");
    SurfacePtr surface(SDL_CreateRGBSurfaceWithFormat(0, static_cast<int>(w), static_cast<int>(h),
                                                      32, SDL_PIXELFORMAT_ARGB8888));
    if (!surface) return fail("no memory for the picture");
    RendererPtr renderer(SDL_CreateSoftwareRenderer(surface.get()));
    if (!renderer) return fail("no software renderer");
    {
        SceneRenderer scene(renderer.get(), engine.dataDir(), engine.log());
        scene.draw(engine);
        SDL_RenderPresent(renderer.get());
    }
    if (IMG_SavePNG(surface.get(), path.c_str()) != 0) return fail("cannot write the file");
    return true;
}

}  // namespace platform::sdl
