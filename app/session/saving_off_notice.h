#pragma once

#include <string>
#include <string_view>

namespace app {

// The line that tells the player this session's progress is not being saved, in the game's
// language: REASON is a store's savingOff() text, which is English; each reason the stores
// give has its Korean words here, and one without them is shown as it is after the Korean
// opening.
std::string savingOffNotice(std::string_view reason, bool korean);

}  // namespace app
