#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace core {

class Object;
struct EnumInfo;

struct EnumValue {
    const EnumInfo* info = nullptr;
    int value = 0;
};

struct ObjectValue {
    Object* object = nullptr;  // empty reference
};

// A field's value as the script driver and the scene dump see it.
using Value =
    std::variant<std::monostate, bool, std::int64_t, double, std::string, EnumValue, ObjectValue>;

std::string valueToString(const Value& v);

// The kind of value a field holds.
enum class FieldKind {
    Bool,
    Int,
    Float,
    String,
    Enum,
    Object,
    Label,
    Image,
    Button,
    Slider,
    Animator,
    Audio,
    Camera,
    Scroll,
    Clip,
    Sprite,
    Component,
};

const char* fieldKindName(FieldKind k);

// A sprite name the scene supplies (a picture a component swaps in).
struct SpriteName {
    std::string name;
};

}  // namespace core
