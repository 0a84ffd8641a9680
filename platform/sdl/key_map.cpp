#include "platform/sdl/key_map.h"

#include <string>

namespace platform::sdl {

namespace {

struct Pair {
    SDL_Keycode code;
    core::Key key;
};

constexpr Pair kKeys[] = {
    {SDLK_s, core::Key::S},
    {SDLK_m, core::Key::M},
    {SDLK_F11, core::Key::F11},
    {SDLK_ESCAPE, core::Key::Escape},
    {SDLK_SPACE, core::Key::Space},
    {SDLK_RETURN, core::Key::Enter},
    {SDLK_KP_ENTER, core::Key::Enter},
};

}  // namespace

core::Key keyOf(SDL_Keycode code) {
    for (const Pair& p : kKeys)
        if (p.code == code) return p.key;
    return core::Key::None;
}

SDL_Keycode keycodeOf(std::string_view name) {
    core::Key k = core::keyFromName(name);
    // Keys the game has no use for (a replay's controls) by SDL's own names.
    if (k == core::Key::None) return SDL_GetKeyFromName(std::string(name).c_str());
    for (const Pair& p : kKeys)
        if (p.key == k) return p.code;
    return SDLK_UNKNOWN;
}

}  // namespace platform::sdl
