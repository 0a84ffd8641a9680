#pragma once

#include <string>

namespace app {

// The name the system knows the player by: USER, else LOGNAME, else the account's entry;
// "player" when none of them gives a name.
std::string systemUserName();

}  // namespace app
