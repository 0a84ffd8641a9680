#include "server/player_names.h"

#include "rules/player_name.h"
#include "server/api_error.h"

namespace server {

// The game's own rule, so a name the game refuses the service refuses too, with the same
// reason in English.
std::string keptName(std::string_view typed) {
    rules::NameCheck check = rules::checkPlayerName(typed);
    if (!check.ok) throw ApiError(400, check.errorEnglish, "name");
    return check.name;
}

}  // namespace server
