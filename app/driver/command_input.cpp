/*
 * Turns input lines into commands that act on the engine, the game service or the run's reflexes.
 * Names of objects and keys are resolved while parsing, so a bad one throws Malformed before the
 * command exists. Click and touch share one command that differs only in its Action, and "on"
 * packs a condition, an action and a target into a Reflex that is added to the run until "off"
 * clears them. None of the run methods steps a frame itself; that is left to other commands.
 */
#include <string>

#include "app/driver/command_parsers.h"
#include "app/driver/input_actions.h"
#include "app/driver/malformed.h"
#include "app/driver/reflexes.h"
#include "app/driver/script_run.h"
#include "core/engine.h"
#include "core/input.h"
#include "services/game_services.h"

namespace app {

namespace {

class Queue : public Command {
  public:
    Queue(Action a, ObjectName target) : action_(a), target_(std::move(target)) {}
    Outcome run(ScriptRun& r) const override {
        // An empty string from queueAction means success; other text is the reason, which is put
        // after the action and the target in the failure message.
        std::string why = queueAction(r.engine(), action_, target_);
        if (why.empty()) return {};
        return Outcome::fail(std::string(actionName(action_)) + " " + target_.text + ": " + why);
    }

  private:
    Action action_;
    ObjectName target_;
};

class KeyDown : public Command {
  public:
    explicit KeyDown(core::Key k) : key_(k) {}
    Outcome run(ScriptRun& r) const override {
        r.engine().queueKey(key_);
        return {};
    }

  private:
    core::Key key_;
};

// Text typed on the keyboard reaches the game service's prompts.
class Type : public Command {
  public:
    explicit Type(std::string text) : text_(std::move(text)) {}
    Outcome run(ScriptRun& r) const override {
        r.engine().services().typeText(text_);
        return {};
    }

  private:
    std::string text_;
};

class On : public Command {
  public:
    explicit On(Reflex r) : reflex_(std::move(r)) {}
    Outcome run(ScriptRun& r) const override {
        r.reflexes().add(reflex_);
        return {};
    }

  private:
    Reflex reflex_;
};

class Off : public Command {
  public:
    Outcome run(ScriptRun& r) const override {
        r.reflexes().clear();
        return {};
    }
};

// Lists the keys for the unknown-key message. It counts from 1 up to Key::Count, so the enum has
// to stay without gaps, and a key added before Count appears here without a change.
std::string keyNames() {
    std::string s;
    for (int k = 1; k < static_cast<int>(core::Key::Count); ++k) {
        if (!s.empty()) s += ", ";
        s += core::keyName(static_cast<core::Key>(k));
    }
    return s;
}

}  // namespace

std::unique_ptr<Command> parseClick(const std::vector<Token>& t, const ScriptContext& ctx) {
    expectCount(t, 2, "click BUTTON");
    return std::make_unique<Queue>(Action::Click, parseObjectName(t[1], *ctx.registry));
}

std::unique_ptr<Command> parseTouch(const std::vector<Token>& t, const ScriptContext& ctx) {
    expectCount(t, 2, "touch OBJECT");
    return std::make_unique<Queue>(Action::Touch, parseObjectName(t[1], *ctx.registry));
}

std::unique_ptr<Command> parseKey(const std::vector<Token>& t, const ScriptContext&) {
    expectCount(t, 2, "key NAME");
    // A quoted text or an operator becomes Key::None without a lookup, so the one test below
    // covers both a wrong kind of token and an unknown name.
    core::Key k = t[1].kind == Token::Kind::Word ? core::keyFromName(t[1].text) : core::Key::None;
    if (k == core::Key::None)
        throw Malformed("unknown key " + spell(t[1]) + " (keys: " + keyNames() + ")");
    return std::make_unique<KeyDown>(k);
}

std::unique_ptr<Command> parseType(const std::vector<Token>& t, const ScriptContext&) {
    expectCount(t, 2, "type \"TEXT\"");
    if (t[1].kind != Token::Kind::Quoted && t[1].kind != Token::Kind::Word)
        throw Malformed("expected type \"TEXT\", not " + spell(t[1]));
    return std::make_unique<Type>(t[1].text);
}

std::unique_ptr<Command> parseOn(const std::vector<Token>& t, const ScriptContext& ctx) {
    std::size_t n = t.size();
    // The line is read from its end: target last, action before it, condition in between. In "on
    // shown Menu click Start" n is 5, the condition is tokens 1 and 2, the action token 3 and the
    // target token 4.
    if (n < 4 || !(t[n - 2].isWord("click") || t[n - 2].isWord("touch")))
        throw Malformed("expected on CONDITION click|touch TARGET");
    Reflex r;
    r.when = parseCondition(t, 1, n - 2, ctx);
    // The check above lets only click and touch through, so what is not click is touch.
    r.action = t[n - 2].text == "click" ? Action::Click : Action::Touch;
    r.target = parseObjectName(t[n - 1], *ctx.registry);
    return std::make_unique<On>(std::move(r));
}

std::unique_ptr<Command> parseOff(const std::vector<Token>& t, const ScriptContext&) {
    expectCount(t, 1, "off (it takes nothing)");
    return std::make_unique<Off>();
}

}  // namespace app
