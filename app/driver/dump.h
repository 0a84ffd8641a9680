#pragma once

#include <string>

// Only the library's declarations: a caller that wants the text alone (dumpText) compiles
// without the whole JSON library.
#include <nlohmann/json_fwd.hpp>

#include "core/value.h"

namespace core {
class Engine;
}

namespace app {

// Everything a script can see, as JSON: the scene name, clock and frame, every object of the
// loaded scene and the kept ones (in scene order, hidden ones too) with the state of their
// parts and the fields of their components, and every class-wide field by class. Reals are
// rounded to six significant digits so that float noise does not fill the dump.
nlohmann::ordered_json sceneState(const core::Engine& engine);

nlohmann::ordered_json valueToJson(const core::Value& v);

// Indented for reading and diffing, with short lists of plain values on one line.
std::string formatState(const nlohmann::ordered_json& state);

// The scene state as formatState writes it: what the driver's dump prints.
std::string dumpText(const core::Engine& engine);

}  // namespace app
