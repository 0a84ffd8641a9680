#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/driver/context.h"
#include "app/driver/lexer.h"

namespace app {

class ScriptRun;

// What running one command came to; a failed one says what went wrong.
struct Outcome {
    bool ok = true;
    std::string message;
    static Outcome fail(std::string m) { return {false, std::move(m)}; }
};

class Command {
  public:
    virtual ~Command() = default;
    virtual Outcome run(ScriptRun& run) const = 0;
};

// One line's tokens as a command (nullptr for a line with none):
//   load SCENE | frames N | wait S | until COND within S | click BUTTON | touch OBJECT
//   key NAME | on COND click|touch TARGET | off | set VALUE V | pref set KEY int|real|text V
//   expect COND | print VALUE | dump | screenshot FILE | settle
// Every name is checked against the game here. Throws Malformed.
std::unique_ptr<Command> parseCommand(const std::vector<Token>& tokens, const ScriptContext& ctx);

}  // namespace app
