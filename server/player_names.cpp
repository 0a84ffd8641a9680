#include "server/player_names.h"

#include "server/api_error.h"

namespace server {

// Until the game's shared rule lands here: trimmed of ASCII blanks, no control characters, at
// most 16 code points of valid UTF-8 (the body reader already checked the UTF-8).
std::string keptName(std::string_view typed) {
    std::size_t a = typed.find_first_not_of(" \t");
    std::size_t b = typed.find_last_not_of(" \t");
    if (a == std::string_view::npos) throw ApiError(400, "the name is empty", "name");
    std::string_view name = typed.substr(a, b - a + 1);
    std::size_t points = 0;
    for (unsigned char c : name) {
        if (c < 0x20 || c == 0x7f)
            throw ApiError(400, "the name holds a control character", "name");
        if ((c & 0xc0) != 0x80) ++points;
    }
    if (points > 16) throw ApiError(400, "the name is longer than 16 characters", "name");
    return std::string(name);
}

}  // namespace server
