/*
 * Reads the literals a script writes into core::Value and compares such values with those read
 * from the game. parseLiteral is steered by the kind of the field, parsePrefLiteral only by the
 * look of the token. compare gets two separate answers from order(), whether the values are equal
 * and which comes first, so values without an order can still be tested with = and !=.
 */
#include "app/driver/compare.h"

#include <cmath>

#include "app/driver/malformed.h"
#include "app/driver/names.h"
#include "app/driver/numbers.h"
#include "core/object.h"

namespace app {

std::optional<Op> opFrom(const Token& t) {
    if (!t.isOp()) return std::nullopt;
    if (t.text == "=") return Op::Eq;
    if (t.text == "!=") return Op::Ne;
    if (t.text == "<") return Op::Lt;
    if (t.text == "<=") return Op::Le;
    if (t.text == ">") return Op::Gt;
    if (t.text == ">=") return Op::Ge;
    return std::nullopt;
}

const char* opText(Op op) {
    switch (op) {
        case Op::Eq:
            return "=";
        case Op::Ne:
            return "!=";
        case Op::Lt:
            return "<";
        case Op::Le:
            return "<=";
        case Op::Gt:
            return ">";
        case Op::Ge:
            return ">=";
    }
    return "?";
}

bool ordered(core::FieldKind kind) {
    return kind == core::FieldKind::Int || kind == core::FieldKind::Float ||
           kind == core::FieldKind::Enum;
}

namespace {

core::Value number(const Token& t, bool wholeOnly, const std::string& field) {
    if (t.kind == Token::Kind::Word) {
        if (auto i = parseInteger(t.text)) return *i;
        if (!wholeOnly)
            if (auto d = parseDecimal(t.text)) return *d;
    }
    throw Malformed(field + (wholeOnly ? " takes a whole number, not " : " takes a number, not ") +
                    spell(t));
}

// A number seen both ways: d is filled in each case, but i means something only when whole is
// true.
struct Number {
    bool whole;
    std::int64_t i;
    double d;
};

// Booleans are left out on purpose of the result: true is not a number and so does not equal 1.
std::optional<Number> asNumber(const core::Value& v) {
    if (auto* i = std::get_if<std::int64_t>(&v)) return Number{true, *i, static_cast<double>(*i)};
    if (auto* d = std::get_if<double>(&v)) return Number{false, 0, *d};
    if (auto* e = std::get_if<core::EnumValue>(&v)) return Number{true, e->value, double(e->value)};
    return std::nullopt;
}

// -1, 0, 1; nullopt when the two values have no order (or are not alike at all).
std::optional<int> order(const core::Value& a, const core::Value& b, bool& equal) {
    auto na = asNumber(a), nb = asNumber(b);
    if (na && nb) {
        // Two whole numbers are compared as int64 because doubles stop telling neighbours apart
        // above 2^53. As soon as one side is real, both are compared as doubles within the
        // tolerance.
        if (na->whole && nb->whole) {
            equal = na->i == nb->i;
            return na->i < nb->i ? -1 : (na->i > nb->i ? 1 : 0);
        }
        // Equality is settled before order: 1.0005 against 1 differs by 0.0005, so the result is
        // 0, which makes <= true and < false.
        equal = std::fabs(na->d - nb->d) <= kRealTolerance;
        if (equal) return 0;
        return na->d < nb->d ? -1 : 1;
    }
    // From here on only equality can be found, and nullopt tells compare that < and its kin are
    // false. Values of unlike types match no branch and stay unequal.
    equal = false;
    if (auto* x = std::get_if<bool>(&a)) {
        if (auto* y = std::get_if<bool>(&b)) equal = *x == *y;
    } else if (auto* s = std::get_if<std::string>(&a)) {
        if (auto* t = std::get_if<std::string>(&b)) equal = *s == *t;
    } else if (auto* o = std::get_if<core::ObjectValue>(&a)) {
        // The object has to be the first argument, the actual value, and the path the second. A
        // null object equals no path, only none, which is held as monostate.
        if (auto* p = std::get_if<std::string>(&b))
            equal = o->object && o->object->path() == *p;
        else if (std::holds_alternative<std::monostate>(b))
            equal = o->object == nullptr;
    } else if (std::holds_alternative<std::monostate>(a)) {
        equal = std::holds_alternative<std::monostate>(b);
    }
    return std::nullopt;
}

}  // namespace

core::Value parseLiteral(const Token& t, core::FieldKind kind, const core::EnumInfo* en,
                         bool forWriting, const std::string& field) {
    if (t.kind == Token::Kind::Op) throw Malformed("expected a value after " + field);
    using K = core::FieldKind;
    switch (kind) {
        case K::Bool:
            if (t.isWord("true")) return true;
            if (t.isWord("false")) return false;
            throw Malformed(field + " is true or false, not " + spell(t));
        case K::Int:
            // Only writing demands a whole number, so a condition may compare an Int field with
            // 2.5.
            return number(t, forWriting, field);
        case K::Float: {
            core::Value v = number(t, false, field);
            // Whole numbers are widened so that a Float field gets a double in every case: 3
            // becomes 3.0.
            if (auto* i = std::get_if<std::int64_t>(&v)) return static_cast<double>(*i);
            return v;
        }
        case K::Enum: {
            // A number is accepted even without value names and stays a plain int64; asNumber lets
            // it compare with an EnumValue.
            if (t.kind == Token::Kind::Word)
                if (auto i = parseInteger(t.text)) return *i;
            if (!en)
                throw Malformed(field + " is an enum without value names; give a number, not " +
                                spell(t));
            if (auto v = en->valueOf(t.text)) return core::EnumValue{en, *v};
            throw Malformed(en->name + " has no value " + spell(t));
        }
        case K::String:
        case K::Clip:
        case K::Sprite:
            return t.text;
        default:
            break;
    }
    // References can be compared but not written, and what is neither handled above nor a
    // reference is refused as well.
    if (forWriting || !isReferenceKind(kind))
        throw Malformed(field + " is " + kindWithArticle(kind) +
                        " reference; the scene sets it, not the script");
    if (t.isWord("none")) return std::monostate{};
    return t.text;
}

// No kind is known for a preference key, so the token decides: a bare 5 is a number and a quoted
// "5" a text, and the two are not equal to each other.
core::Value parsePrefLiteral(const Token& t) {
    if (t.kind == Token::Kind::Word) {
        if (auto i = parseInteger(t.text)) return *i;
        if (auto d = parseDecimal(t.text)) return *d;
    }
    if (t.kind == Token::Kind::Op) throw Malformed("expected a value, not '" + t.text + "'");
    return t.text;
}

bool compare(const core::Value& actual, Op op, const core::Value& expected) {
    bool equal = false;
    auto o = order(actual, expected, equal);
    switch (op) {
        case Op::Eq:
            return equal;
        case Op::Ne:
            return !equal;
        // This is the plain opposite of equal, so values of unlike types count as different and !=
        // is true for them.
        case Op::Lt:
            return o && *o < 0;
        case Op::Le:
            return o && *o <= 0;
        case Op::Gt:
            return o && *o > 0;
        case Op::Ge:
            return o && *o >= 0;
    }
    return false;
}

}  // namespace app
