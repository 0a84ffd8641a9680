#pragma once

#include <cstddef>
#include <istream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "app/driver/commands.h"
#include "app/driver/context.h"

namespace app {

class Session;

struct ScriptLine {
    int number = 0;
    std::string text;
    std::unique_ptr<Command> command;
};

// A whole script read ahead of running it, so that a typo on the last line is reported before
// minutes of play; faults holds one message per malformed line ("line N: why", then the line).
struct ParsedScript {
    std::vector<ScriptLine> lines;
    std::vector<std::string> faults;
};

// No command comes near this; a longer line is a fault, and reading stops there.
inline constexpr std::size_t kMaxScriptLine = std::size_t{1} << 20;

ParsedScript parseScript(std::istream& script, const ScriptContext& ctx);

// Runs a script against a session whose first scene is loaded. Printed values and dumps go to
// out, failures to err, each naming scriptName and the line. Returns 0 when every command
// succeeded, 1 at the first one that failed (an expect or until that does not hold, an input
// that cannot be given, a frame the game could not finish), 2 for a malformed script, which
// then runs not at all.
int runScript(Session& session, std::istream& script, std::ostream& out, std::ostream& err,
              const std::string& scriptName);

}  // namespace app
