#pragma once

#include <SDL.h>

#include <string_view>

#include "core/input.h"

namespace platform::sdl {

// The keys the game knows; Key::None for every other.
core::Key keyOf(SDL_Keycode code);
// The SDL key of a core key name ("S", "F11", ...); SDLK_UNKNOWN if there is none.
SDL_Keycode keycodeOf(std::string_view name);

}  // namespace platform::sdl
