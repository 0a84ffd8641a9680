#pragma once

#include <string>
#include <string_view>

namespace server {

// The name as the service keeps it, by the game's own rule for a player's name. Throws
// ApiError 400 naming the field "name" when the rule refuses it.
std::string keptName(std::string_view typed);

}  // namespace server
