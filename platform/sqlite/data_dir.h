#pragma once

#include <string>

namespace platform {

// The player's data folder: $STUDYROOM_DATA_DIR, else $XDG_DATA_HOME/studyroom, else
// $HOME/.local/share/studyroom (an empty variable counts as unset), else the same below the
// home folder of the user in the system's user database. Empty when none of them is known.
std::string defaultDataDir();

// The home folder of the user running the game, from the user database ("" if unknown).
std::string homeOfUser();

}  // namespace platform
