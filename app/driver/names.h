#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "app/driver/lexer.h"
#include "core/registry.h"
#include "core/value.h"

namespace core {
class Engine;
class Object;
}  // namespace core

namespace app {

// A value a script names: `Class.field` (a class-wide field, or a field or property of the
// first shown component of the class) or `Class.field.N` (element N of a list field).
struct ValueName {
    std::string text;  // as written
    const core::TypeInfo* type = nullptr;
    const core::ClassFieldInfo* classField = nullptr;
    const core::FieldInfo* field = nullptr;
    std::optional<std::size_t> index;

    core::FieldKind kind() const;
    const core::EnumInfo* enumInfo() const;
    // A whole list (no index): printable, not comparable.
    bool wholeList() const { return field && field->list && !index; }
};

// Throws Malformed for a class or field the game does not define, or an index on a field that
// is not a list.
ValueName parseValueName(const Token& token, const core::Registry& registry);

// A value read now, or why it cannot be read (no shown component, no such element).
struct ValueRead {
    bool ok = false;
    core::Value value;
    std::vector<core::Value> list;  // for a whole list
    std::string why;
};
ValueRead readValue(const ValueName& name, const core::Engine& engine);

// An object a script names, in one of four ways:
// - a path from a scene root ("Canvas/Buttons/Answer"; also any quoted text);
// - a scene-supplied reference `Class.field` or `Class.field.N` of the first shown component;
// - a button by kind `Enum.Value`: the first shown object with a button and a component whose
//   field of that enum type holds that value (`Playing.Answer`);
// - a bare component class (`FatherEvent`): the first shown object carrying it.
// A bare word that names a component class means the class; a quoted name is always a path.
struct ObjectName {
    enum class Form { Path, Field, ButtonKind, Carrier };
    Form form = Form::Path;
    std::string text;
    ValueName field;
    const core::EnumInfo* enumInfo = nullptr;
    int enumValue = 0;
    const core::TypeInfo* carrier = nullptr;

    // Found only among shown objects: such a name finds nothing when all of them are hidden.
    bool searchesShown() const { return form == Form::ButtonKind || form == Form::Carrier; }
};

ObjectName parseObjectName(const Token& token, const core::Registry& registry);

struct ObjectFind {
    core::Object* object = nullptr;
    std::string why;  // when nothing is found: "there is no shown Counter", ...
};
ObjectFind findObject(const ObjectName& name, const core::Engine& engine);

// Objects, parts and components: what a scene-supplied reference may point at.
bool isReferenceKind(core::FieldKind k);

// "a bool", "an int", "an audio source": a kind of value in a message.
std::string kindWithArticle(core::FieldKind k);

// How a value reads in a message: texts in quotes, empty references as none.
std::string describeValue(const core::Value& v);

}  // namespace app
