/*
 * Handles the lines that change values and preferences, test a condition, or write out the state
 * of the game. The parsers resolve names, turn literals into core::Value and check their range,
 * throwing Malformed on a bad line; the run methods then read or write the engine as it is at that
 * moment. What can only be known then, such as a component that is not there, comes back as a
 * failed Outcome, except that print writes the reason and still succeeds. Both writing commands
 * tell the session's recorder of the outside change before they make it.
 */
#include <cfloat>
#include <cmath>
#include <filesystem>
#include <limits>
#include <string>

#include "app/driver/command_parsers.h"
#include "app/driver/compare.h"
#include "app/driver/conditions.h"
#include "app/driver/dump.h"
#include "app/driver/malformed.h"
#include "app/driver/names.h"
#include "app/driver/numbers.h"
#include "app/driver/script_run.h"
#include "app/session/session.h"
#include "core/engine.h"
#include "core/prefs.h"

namespace app {

namespace {

class Set : public Command {
  public:
    Set(ValueName name, core::Value v) : name_(std::move(name)), value_(std::move(v)) {}
    Outcome run(ScriptRun& r) const override {
        // The recorder is told before the target is even looked up, so the note stands also when
        // the set then fails.
        r.session().recorder().changedFromOutside("set " + name_.text);
        bool fits;
        // A class field is set through the engine and needs no component. Any other field is set
        // on the one component that findFirstOfType returns, so further components of that type
        // are left alone.
        if (name_.classField) {
            fits = name_.classField->set(r.engine(), value_);
        } else {
            core::Component* c = r.engine().findFirstOfType(name_.type);
            if (!c)
                return Outcome::fail("set " + name_.text + ": there is no shown " +
                                     name_.type->name);
            fits = name_.field->set(*c, value_);
        }
        // The setter answers false when it does not take the value, which becomes a failure of the
        // command.
        if (!fits)
            return Outcome::fail("set " + name_.text + ": it does not take " +
                                 describeValue(value_));
        return {};
    }

  private:
    ValueName name_;
    core::Value value_;
};

class PrefSet : public Command {
  public:
    PrefSet(std::string key, core::Value v) : key_(std::move(key)), value_(std::move(v)) {}
    Outcome run(ScriptRun& r) const override {
        r.session().recorder().changedFromOutside("pref set " + key_);
        core::Prefs& p = r.engine().prefs();
        // The type held by value_ picks the setter, and parsePref stores only these three. Its
        // range check came first, so the casts do not overflow; a real may still be rounded, since
        // 0.1 has no exact float.
        if (auto* i = std::get_if<std::int64_t>(&value_))
            p.setInt(key_, static_cast<std::int32_t>(*i));
        else if (auto* d = std::get_if<double>(&value_))
            p.setFloat(key_, static_cast<float>(*d));
        else
            p.setString(key_, std::get<std::string>(value_));
        return {};
    }

  private:
    std::string key_;
    core::Value value_;
};

class Expect : public Command {
  public:
    explicit Expect(Condition c) : cond_(std::move(c)) {}
    Outcome run(ScriptRun& r) const override {
        // One test at the present moment, with no frame run; until is the command that keeps
        // testing while time passes.
        Check c = cond_.check(r.engine());
        if (c.holds) return {};
        return Outcome::fail("expected " + cond_.text + " but " + c.why);
    }

  private:
    Condition cond_;
};

class Print : public Command {
  public:
    explicit Print(ValueName name) : name_(std::move(name)) {}
    Outcome run(ScriptRun& r) const override {
        ValueRead v = readValue(name_, r.engine());
        std::ostream& out = r.out();
        // Print is no test: a value that cannot be read is written with its reason and the outcome
        // stays ok.
        if (!v.ok) {
            out << name_.text << ": " << v.why << '\n';
        } else if (name_.wholeList()) {
            out << name_.text << " = [";
            // A comma goes before each element but the first, so 1 and 2 give [1, 2] and an empty
            // list gives [].
            for (std::size_t i = 0; i < v.list.size(); ++i)
                out << (i ? ", " : "") << describeValue(v.list[i]);
            out << "]\n";
        } else {
            out << name_.text << " = " << describeValue(v.value) << '\n';
        }
        return {};
    }

  private:
    ValueName name_;
};

class Dump : public Command {
  public:
    Outcome run(ScriptRun& r) const override {
        r.out() << dumpText(r.engine()) << '\n';
        return {};
    }
};

class Screenshot : public Command {
  public:
    explicit Screenshot(std::string path) : path_(std::move(path)) {}
    Outcome run(ScriptRun& r) const override {
        // A script's picture lands where the script is run, not in the data folder that a
        // bare name means to the game.
        std::error_code ec;
        // The path is resolved against the current directory of the process. The overload with an
        // error code is used so that a failure becomes an Outcome and not an exception.
        const std::filesystem::path where = std::filesystem::absolute(path_, ec);
        if (ec) return Outcome::fail("screenshot: could not save " + path_ + ": " + ec.message());
        if (r.engine().display().screenshot(where.string(), 1)) return {};
        return Outcome::fail("screenshot: could not save " + path_);
    }

  private:
    std::string path_;
};

// Refuses values that the field's type cannot hold instead of letting them wrap or overflow.
void checkRange(const core::Value& v, core::FieldKind kind, const std::string& name) {
    // The int64 is tested before anything narrows it to 32 bits: 2147483647 passes and 2147483648
    // throws.
    if (auto* i = std::get_if<std::int64_t>(&v); i && kind == core::FieldKind::Int)
        if (*i < std::numeric_limits<std::int32_t>::min() ||
            *i > std::numeric_limits<std::int32_t>::max())
            throw Malformed(name + " holds a 32-bit whole number; " + std::to_string(*i) +
                            " is out of range");
    // A double beyond the largest float, about 3.4e38, cannot be stored as one, so 1e39 throws;
    // fabs makes the limit hold for negative numbers too.
    if (auto* d = std::get_if<double>(&v))
        if (std::fabs(*d) > FLT_MAX) throw Malformed(name + " holds a 32-bit real; too large");
}

}  // namespace

std::unique_ptr<Command> parseSet(const std::vector<Token>& t, const ScriptContext& ctx) {
    expectCount(t, 3, "set VALUE V, as in set Stage.stageDifficulty 3");
    ValueName name = parseValueName(t[1], *ctx.registry);
    // name.field is tested before each use because the name may stand for a class field, which is
    // held in name.classField.
    if (name.field && name.field->list)
        throw Malformed(name.text + ": the script does not set lists or their elements");
    // An empty setter marks a read-only field. Set::run calls field->set without testing it and
    // relies on this check.
    if (name.field && !name.field->set) throw Malformed(name.text + " is read-only");
    if (name.kind() == core::FieldKind::Clip || name.kind() == core::FieldKind::Sprite)
        throw Malformed(name.text + " is " + kindWithArticle(name.kind()) +
                        "; the scene sets it, not the script");
    // The true asks for a value to be written, so a whole-number field refuses 2.5 here and a
    // reference is refused altogether.
    core::Value v = parseLiteral(t[2], name.kind(), name.enumInfo(), true, name.text);
    checkRange(v, name.kind(), name.text);
    return std::make_unique<Set>(std::move(name), std::move(v));
}

std::unique_ptr<Command> parsePref(const std::vector<Token>& t, const ScriptContext&) {
    // Tested ahead of the token count so that a line like "pref KEY = 3" gets the hint about
    // conditions and not only a complaint about its length.
    if (t.size() < 2 || !t[1].isWord("set"))
        throw Malformed(
            "expected pref set KEY int|real|text VALUE (conditions on prefs go "
            "after expect, until or on)");
    expectCount(t, 5, "pref set KEY int|real|text VALUE");
    if (t[2].isOp() || t[2].text.empty()) throw Malformed("expected a key after pref set");
    const Token& type = t[3];
    const Token& val = t[4];
    core::Value v;
    // The type word decides how the value is kept, not the look of the value: 5 after int becomes
    // a whole number, and 5 after text becomes a string. Int and real want a bare word, while text
    // takes a quoted one as well.
    if (type.isWord("int")) {
        auto i = val.kind == Token::Kind::Word ? parseInteger(val.text) : std::nullopt;
        if (!i) throw Malformed("an int key takes a whole number, not " + spell(val));
        checkRange(*i, core::FieldKind::Int, "an int key");
        v = *i;
    } else if (type.isWord("real")) {
        auto d = val.kind == Token::Kind::Word ? parseDecimal(val.text) : std::nullopt;
        if (!d) throw Malformed("a real key takes a number, not " + spell(val));
        checkRange(*d, core::FieldKind::Float, "a real key");
        v = *d;
    } else if (type.isWord("text")) {
        if (val.isOp()) throw Malformed("a text key takes a text, not '" + val.text + "'");
        v = val.text;
    } else {
        throw Malformed("a key's type is int, real or text, not " + spell(type));
    }
    return std::make_unique<PrefSet>(t[2].text, std::move(v));
}

std::unique_ptr<Command> parseExpect(const std::vector<Token>& t, const ScriptContext& ctx) {
    if (t.size() < 2) throw Malformed("expected expect CONDITION");
    return std::make_unique<Expect>(parseCondition(t, 1, t.size(), ctx));
}

std::unique_ptr<Command> parsePrint(const std::vector<Token>& t, const ScriptContext& ctx) {
    expectCount(t, 2, "print VALUE, as in print GameManager.state");
    return std::make_unique<Print>(parseValueName(t[1], *ctx.registry));
}

std::unique_ptr<Command> parseDump(const std::vector<Token>& t, const ScriptContext&) {
    expectCount(t, 1, "dump (it takes nothing)");
    return std::make_unique<Dump>();
}

std::unique_ptr<Command> parseScreenshot(const std::vector<Token>& t, const ScriptContext&) {
    expectCount(t, 2, "screenshot FILE");
    // A bare word and a quoted text both serve as a file name; an operator or an empty text does
    // not.
    if (t[1].isOp() || t[1].text.empty()) throw Malformed("expected a file name after screenshot");
    return std::make_unique<Screenshot>(t[1].text);
}

}  // namespace app
