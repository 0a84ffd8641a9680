#pragma once

#include <optional>

#include "app/driver/lexer.h"
#include "core/registry.h"
#include "core/value.h"

namespace app {

enum class Op { Eq, Ne, Lt, Le, Gt, Ge };

std::optional<Op> opFrom(const Token& t);
const char* opText(Op op);

// Reals are equal when they differ by at most this much; < and > hold only between values
// that are not equal, so exactly one of <, = and > is true of two numbers.
inline constexpr double kRealTolerance = 0.001;

// The value a script writes after a field name, read for that field's kind: true/false,
// numbers, an enum value by name or number, a text (quoted, or one word), an object path or
// none for references. For writing, whole-number fields take whole numbers only and references
// are refused. Throws Malformed.
core::Value parseLiteral(const Token& t, core::FieldKind kind, const core::EnumInfo* en,
                         bool forWriting, const std::string& fieldName);

// A value typed for a preferences key: a whole number, a real, or a text (quoted or one word).
core::Value parsePrefLiteral(const Token& t);

// Whether a kind of value takes < <= > >= (numbers and enums do).
bool ordered(core::FieldKind kind);

// The comparison rules: numbers of any kind compare by value (reals within kRealTolerance,
// whole numbers exactly), enums as their numbers, booleans and texts by equality, references by
// the path of their object or none. != is always the opposite of =; an order between values
// that have none is false.
bool compare(const core::Value& actual, Op op, const core::Value& expected);

}  // namespace app
