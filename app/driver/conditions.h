#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/driver/context.h"
#include "app/driver/lexer.h"

namespace core {
class Engine;
}

namespace app {

// Whether a condition holds now, and if not, what the game shows instead ("Counter.count is
// 2", "there is no shown Counter").
struct Check {
    bool holds = false;
    std::string why;
};

class Clause {
  public:
    virtual ~Clause() = default;
    virtual Check check(const core::Engine& engine) const = 0;
};

// Clauses joined by `and`: it holds when every one does.
class Condition {
  public:
    std::string text;  // as written
    std::vector<std::unique_ptr<Clause>> clauses;

    // The first clause that does not hold explains why.
    Check check(const core::Engine& engine) const;
};

// One of:
//   shown OBJECT | hidden OBJECT | text OBJECT =|!= "TEXT" | VALUE OP V
//   pref KEY OP V | pref KEY absent | scene =|!= NAME | log has "TEXT"
// joined by `and`. What must be there to be judged and is not makes a clause false: an object
// or shown component that cannot be found, a list element past the end, an absent key (but for
// `absent`). `text` reads the label of a shown object only. `hidden` of a name that searches
// the shown objects (a button kind, a component class) holds when it finds none. Throws
// Malformed.
Condition parseCondition(const std::vector<Token>& tokens, std::size_t begin, std::size_t end,
                         const ScriptContext& ctx);

}  // namespace app
