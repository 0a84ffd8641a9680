/*
 * Builds conditions from tokens and tests them against the engine. parseCondition cuts the tokens
 * at each "and" and hands the pieces to parseClause, which chooses a Clause by the leading word or
 * reads the piece as a dotted value name. Condition::check then asks the clauses in order and
 * returns the first one that fails, with its reason. Names, operators and literals are checked
 * while parsing, so a test only reads the engine; an object that cannot be found then fails its
 * clause, except under "hidden" with a name that searches shown objects.
 */
#include "app/driver/conditions.h"

#include "app/driver/compare.h"
#include "app/driver/malformed.h"
#include "app/driver/names.h"
#include "core/engine.h"
#include "core/prefs.h"

namespace app {

namespace {

// The reason in a Check is built from the state found, whether or not the clause holds, so it
// explains something only when holds is false. The other clauses follow the same pattern.
class ShownClause : public Clause {
  public:
    ShownClause(ObjectName name, bool wantShown) : name_(std::move(name)), wantShown_(wantShown) {}
    Check check(const core::Engine& engine) const override {
        ObjectFind f = findObject(name_, engine);
        if (wantShown_) {
            if (!f.object) return {false, f.why};
            return {f.object->shown(), name_.text + " is hidden"};
        }
        // A name that only finds shown objects is hidden when it finds none.
        if (name_.searchesShown())
            return {f.object == nullptr, name_.text + " is shown (" +
                                             (f.object ? f.object->path() : std::string()) + ")"};
        // A name that can also find hidden objects must find one here, so an object that does not
        // exist is not mistaken for a hidden one.
        if (!f.object) return {false, f.why};
        return {!f.object->shown(), name_.text + " is shown"};
    }

  private:
    ObjectName name_;
    bool wantShown_;
};

class TextClause : public Clause {
  public:
    TextClause(ObjectName name, Op op, std::string text)
        : name_(std::move(name)), op_(op), text_(std::move(text)) {}
    Check check(const core::Engine& engine) const override {
        ObjectFind f = findObject(name_, engine);
        // A missing object, a hidden one or one without a label fails the clause whatever the
        // operator is, so != is not met by a text that is not on show.
        if (!f.object) return {false, f.why};
        if (!f.object->shown()) return {false, name_.text + " is hidden"};
        const core::TextLabel* l = f.object->label();
        if (!l) return {false, name_.text + " has no text label"};
        bool equal = l->text == text_;
        // equalityOp has let only = and != through, so what is not Eq is Ne. The texts must match
        // exactly, case and spaces included.
        return {op_ == Op::Eq ? equal : !equal, name_.text + " reads " + describeValue(l->text)};
    }

  private:
    ObjectName name_;
    Op op_;
    std::string text_;
};

class ValueClause : public Clause {
  public:
    ValueClause(ValueName name, Op op, core::Value expected)
        : name_(std::move(name)), op_(op), expected_(std::move(expected)) {}
    Check check(const core::Engine& engine) const override {
        ValueRead r = readValue(name_, engine);
        // A value that cannot be read fails under each operator, != included, because compare is
        // never reached.
        if (!r.ok) return {false, r.why};
        return {compare(r.value, op_, expected_), name_.text + " is " + describeValue(r.value)};
    }

  private:
    ValueName name_;
    Op op_;
    core::Value expected_;
};

// The sound of an object: whether its audio source plays, or its volume. A hidden object's
// source is silent, so `playing` needs no shown test of its own.
class AudioClause : public Clause {
  public:
    // No operator: the source must be playing (or silent, for `silent`).
    AudioClause(ObjectName name, bool wantPlaying, std::optional<Op> op, core::Value expected)
        : name_(std::move(name)),
          wantPlaying_(wantPlaying),
          op_(op),
          expected_(std::move(expected)) {}
    Check check(const core::Engine& engine) const override {
        ObjectFind f = findObject(name_, engine);
        if (!f.object) return {false, f.why};
        const core::AudioSource* a = f.object->audio();
        if (!a) return {false, name_.text + " has no audio source"};
        // With an operator the clause is about volume and wantPlaying_ plays no part. The float is
        // widened first: 0.7f becomes about 0.69999999, which still equals a typed 0.7 because
        // compare allows 0.001.
        if (op_) {
            core::Value v = static_cast<double>(a->volume);
            return {compare(v, *op_, expected_), name_.text + "'s volume is " + describeValue(v)};
        }
        bool playing = a->isPlaying();
        return {playing == wantPlaying_, name_.text + (playing ? " plays" : " is silent")};
    }

  private:
    ObjectName name_;
    bool wantPlaying_;
    std::optional<Op> op_;
    core::Value expected_;
};

// Whether every shown text label is in one language: a Korean screen has no Latin letters, an
// English one no Hangul. Digits, punctuation and spaces belong to both.
class LabelsClause : public Clause {
  public:
    explicit LabelsClause(bool korean) : korean_(korean) {}
    Check check(const core::Engine& engine) const override {
        std::string offender;
        // The callback returns false once it has found an offender and true otherwise. An offender
        // left empty means that no label broke the rule, and that is the result.
        engine.visitShown([&](core::Object& o) {
            const core::TextLabel* l = o.label();
            // Each language is tested by the absence of the other's letters, so a single one is
            // enough: "Lv 3" fails labels korean. A label of digits passes both tests, and so does
            // one in a third script.
            if (l && !l->text.empty() && (korean_ ? hasLatin(l->text) : hasHangul(l->text))) {
                offender = o.path() + " reads " + describeValue(l->text);
                return false;
            }
            return true;
        });
        return {offender.empty(), offender};
    }

  private:
    static bool hasLatin(const std::string& t) {
        // Looking at single bytes is enough, since UTF-8 builds other characters from bytes of
        // 0x80 and above, which cannot look like A to Z.
        for (unsigned char c : t)
            if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return true;
        return false;
    }
    // Hangul syllables and jamo in UTF-8: U+1100..U+11FF, U+3130..U+318F, U+AC00..U+D7A3.
    static bool hasHangul(const std::string& t) {
        // Written as i + 2 < size because size - 2 would wrap around for texts shorter than 2
        // bytes.
        for (std::size_t i = 0; i + 2 < t.size(); ++i) {
            auto b0 = static_cast<unsigned char>(t[i]), b1 = static_cast<unsigned char>(t[i + 1]);
            // The ranges sought all take three bytes in UTF-8, led by 1110xxxx. Other bytes are
            // passed over one at a time, as a continuation byte cannot look like such a lead.
            if ((b0 & 0xF0) != 0xE0) continue;
            // The lead gives 4 bits and the two others 6 each: EA B0 80 gives 0xA000 + 0xC00 + 0 =
            // 0xAC00, the first Hangul syllable.
            unsigned cp = ((b0 & 0x0Fu) << 12) | ((b1 & 0x3Fu) << 6) |
                          (static_cast<unsigned char>(t[i + 2]) & 0x3Fu);
            if ((cp >= 0x1100 && cp <= 0x11FF) || (cp >= 0x3130 && cp <= 0x318F) ||
                (cp >= 0xAC00 && cp <= 0xD7A3))
                return true;
        }
        return false;
    }
    bool korean_;
};

// Widens a stored preference to the types that parsePrefLiteral yields, int64, double or string,
// so that compare can put the two side by side.
core::Value storedToValue(const core::StoredValue& s) {
    if (auto* i = std::get_if<std::int32_t>(&s)) return static_cast<std::int64_t>(*i);
    if (auto* f = std::get_if<float>(&s)) return static_cast<double>(*f);
    return std::get<std::string>(s);
}

class PrefClause : public Clause {
  public:
    // No operator: the key must be absent.
    PrefClause(std::string key, std::optional<Op> op, core::Value expected)
        : key_(std::move(key)), op_(op), expected_(std::move(expected)) {}
    Check check(const core::Engine& engine) const override {
        auto stored = engine.prefs().get(key_);
        std::string who = "pref " + key_;
        if (!op_) {
            if (!stored) return {true, {}};
            return {false, who + " is " + describeValue(storedToValue(*stored))};
        }
        // An absent key fails under each operator, != included; only the form without an operator
        // is met by absence.
        if (!stored) return {false, who + " is absent"};
        core::Value v = storedToValue(*stored);
        return {compare(v, *op_, expected_), who + " is " + describeValue(v)};
    }

  private:
    std::string key_;
    std::optional<Op> op_;
    core::Value expected_;
};

class SceneClause : public Clause {
  public:
    SceneClause(Op op, std::string name) : op_(op), name_(std::move(name)) {}
    Check check(const core::Engine& engine) const override {
        bool equal = engine.sceneName() == name_;
        return {op_ == Op::Eq ? equal : !equal, "the scene is " + engine.sceneName()};
    }

  private:
    Op op_;
    std::string name_;
};

class LogClause : public Clause {
  public:
    explicit LogClause(std::string text) : text_(std::move(text)) {}
    Check check(const core::Engine& engine) const override {
        return {engine.log().has(text_), "no log line has " + describeValue(text_)};
    }

  private:
    std::string text_;
};

// For things that have no order. A token that is no operator at all gets the same message as < or
// >.
Op equalityOp(const Token& t, const std::string& what) {
    auto op = opFrom(t);
    if (!op || (*op != Op::Eq && *op != Op::Ne))
        throw Malformed(what + " takes = or !=, not " + spell(t));
    return *op;
}

std::string textOf(const Token& t, const std::string& what) {
    if (t.isOp()) throw Malformed(what + " needs a text, not '" + t.text + "'");
    return t.text;
}

// Reads the tokens from b up to but not including e as one clause. The count n includes the
// leading word, and each branch checks it before it reaches past tk[b], which keeps the reads
// inside the piece.
std::unique_ptr<Clause> parseClause(const std::vector<Token>& tk, std::size_t b, std::size_t e,
                                    const ScriptContext& ctx) {
    std::size_t n = e - b;
    if (n == 0) throw Malformed("a condition is missing");
    const Token& head = tk[b];
    const core::Registry& reg = *ctx.registry;
    if (head.isWord("shown") || head.isWord("hidden")) {
        if (n != 2) throw Malformed(head.text + " takes one object: " + head.text + " OBJECT");
        return std::make_unique<ShownClause>(parseObjectName(tk[b + 1], reg), head.text == "shown");
    }
    if (head.isWord("text")) {
        if (n != 4) throw Malformed("expected text OBJECT = \"TEXT\"");
        return std::make_unique<TextClause>(parseObjectName(tk[b + 1], reg),
                                            equalityOp(tk[b + 2], "text"),
                                            textOf(tk[b + 3], "text OBJECT ="));
    }
    if (head.isWord("playing") || head.isWord("silent")) {
        if (n != 2) throw Malformed(head.text + " takes one object: " + head.text + " OBJECT");
        // Without an operator the clause tests whether the source plays, and the empty value is
        // not looked at.
        return std::make_unique<AudioClause>(parseObjectName(tk[b + 1], reg),
                                             head.text == "playing", std::nullopt, core::Value{});
    }
    if (head.isWord("volume")) {
        if (n != 4) throw Malformed("expected volume OBJECT OP V");
        auto op = opFrom(tk[b + 2]);
        if (!op) throw Malformed("expected an operator after volume, not " + spell(tk[b + 2]));
        // Read as a Float, so a typed 1 becomes 1.0 and compares with the volume as a real.
        return std::make_unique<AudioClause>(
            parseObjectName(tk[b + 1], reg), true, op,
            parseLiteral(tk[b + 3], core::FieldKind::Float, nullptr, false, "volume"));
    }
    if (head.isWord("labels")) {
        if (n != 2 || !(tk[b + 1].isWord("korean") || tk[b + 1].isWord("english")))
            throw Malformed("expected labels korean or labels english");
        return std::make_unique<LabelsClause>(tk[b + 1].text == "korean");
    }
    if (head.isWord("scene")) {
        if (n != 3) throw Malformed("expected scene = NAME");
        Op op = equalityOp(tk[b + 1], "scene");
        std::string name = textOf(tk[b + 2], "scene =");
        // Checked while parsing, since a misspelled scene would otherwise give a condition that
        // can never hold with =, or one that always holds with !=.
        if (!ctx.sceneExists(name)) throw Malformed("the game has no scene named '" + name + "'");
        return std::make_unique<SceneClause>(op, name);
    }
    if (head.isWord("log")) {
        if (n != 3 || !tk[b + 1].isWord("has")) throw Malformed("expected log has \"TEXT\"");
        return std::make_unique<LogClause>(textOf(tk[b + 2], "log has"));
    }
    if (head.isWord("pref")) {
        if (n < 3) throw Malformed("expected pref KEY OP VALUE or pref KEY absent");
        std::string key = textOf(tk[b + 1], "pref");
        // This form has to be picked out before the test for 4 tokens, which would refuse it.
        if (n == 3 && tk[b + 2].isWord("absent"))
            return std::make_unique<PrefClause>(key, std::nullopt, core::Value{});
        if (n != 4) throw Malformed("expected pref KEY OP VALUE or pref KEY absent");
        auto op = opFrom(tk[b + 2]);
        if (!op)
            throw Malformed("expected an operator after pref " + key + ", not " + spell(tk[b + 2]));
        return std::make_unique<PrefClause>(key, op, parsePrefLiteral(tk[b + 3]));
    }
    // A value name has a dot in it, so a bare word without one that matched nothing above is
    // reported as an unknown condition.
    if (head.kind == Token::Kind::Word && head.text.find('.') == std::string::npos)
        throw Malformed("unknown condition '" + head.text + "'");
    if (n != 3) throw Malformed("expected VALUE OP V, as in Class.field = 3");
    ValueName name = parseValueName(head, reg);
    if (name.wholeList())
        throw Malformed("'" + name.text + "' is a list; name one element, as in " + name.text +
                        ".0");
    auto op = opFrom(tk[b + 1]);
    if (!op)
        throw Malformed("expected an operator after " + name.text + ", not " + spell(tk[b + 1]));
    // compare answers false to an order between values that have none, so without this check a
    // line such as "Class.flag > true" would be accepted and never hold.
    if (!ordered(name.kind()) && *op != Op::Eq && *op != Op::Ne)
        throw Malformed(name.text + " holds " + kindWithArticle(name.kind()) +
                        "; compare it with = or !=");
    core::Value v = parseLiteral(tk[b + 2], name.kind(), name.enumInfo(), false, name.text);
    // The literal is read before this line because it needs name's kind and text, which are gone
    // once name has been moved.
    return std::make_unique<ValueClause>(std::move(name), *op, std::move(v));
}

}  // namespace

Check Condition::check(const core::Engine& engine) const {
    // Later clauses are not asked once one fails, so the message tells of the first failure from
    // the left. An empty list would hold, but parseCondition does not produce one.
    for (auto& c : clauses) {
        Check r = c->check(engine);
        if (!r.holds) return r;
    }
    return {true, {}};
}

Condition parseCondition(const std::vector<Token>& tokens, std::size_t begin, std::size_t end,
                         const ScriptContext& ctx) {
    Condition c;
    // The condition is kept as text too, for the failure messages of until and expect.
    c.text = spell(tokens, begin, end);
    std::size_t start = begin;
    // The loop goes on to i == end so that the last piece is closed without an "and" after it; i <
    // end guards the token read. For "expect shown A and hidden B", with begin 1 and end 6, the
    // pieces are 1 to 3 and 4 to 6, each without its end.
    for (std::size_t i = begin; i <= end; ++i) {
        if (i < end && !tokens[i].isWord("and")) continue;
        // An "and" that comes first, last or twice in a row leaves a piece with start equal to i,
        // which parseClause refuses as a missing condition.
        c.clauses.push_back(parseClause(tokens, start, i, ctx));
        start = i + 1;
    }
    return c;
}

}  // namespace app
