#pragma once

#include <string>

namespace platform {

// The player's data folder: $STUDYROOM_DATA_DIR, else $XDG_DATA_HOME/studyroom, else
// $HOME/.local/share/studyroom (an empty variable counts as unset). Empty when none is set.
std::string defaultDataDir();

}  // namespace platform
