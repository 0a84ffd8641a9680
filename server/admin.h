#pragma once

#include <iosfwd>

#include "server/server_options.h"

namespace server {

// Runs one operator's command; its answer goes to `out`, a refusal to `err`. Returns the exit
// status: 0 done, 1 nothing to do (no such player or score), 2 a command not understood.
int runAdmin(const AdminCommand& command, std::ostream& out, std::ostream& err);

}  // namespace server
