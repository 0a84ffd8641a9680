/*
 * Resolves the names a script gives to values and objects, in two stages. parseValueName and
 * parseObjectName check a token against the registry alone and throw Malformed for what the game
 * does not define. readValue and findObject then take the parsed name to the running engine, and
 * report what is missing now through why instead of throwing. A field that refers to an object
 * passes through both halves: valueOf parses it and readValue fetches it. Parsed names keep
 * pointers to type and enum information, which must stay alive as long as they do.
 */
#include "app/driver/names.h"

#include <nlohmann/json.hpp>

#include "app/driver/malformed.h"
#include "app/driver/numbers.h"
#include "core/engine.h"

namespace app {

namespace {

// Empty pieces are kept: A..0 gives A, an empty piece and 0, and an empty text gives one empty
// piece, so parts[0] exists for any input. After the last dot the length is huge and substr cuts
// it at the end of the text.
std::vector<std::string> splitDots(const std::string& s) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        auto dot = s.find('.', start);
        parts.push_back(s.substr(start, dot - start));
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
    return parts;
}

// Class.field[.N] once the class is known to exist.
ValueName valueOf(const std::string& text, const core::TypeInfo& type,
                  const std::vector<std::string>& parts) {
    ValueName n;
    n.text = text;
    n.type = &type;
    if (parts.size() < 2 || parts[1].empty())
        throw Malformed("'" + text + "': name a field, as in " + type.name + ".field");
    if (parts.size() > 3) throw Malformed("'" + text + "': expected Class.field or Class.field.N");
    // A class-wide field is looked up first and wins over a component field of the same name. From
    // here on exactly one of the two pointers is set, which kind, enumInfo and readValue rely on.
    n.classField = type.classField(parts[1]);
    if (!n.classField) n.field = type.field(parts[1]);
    if (!n.classField && !n.field) throw Malformed(type.name + " has no field '" + parts[1] + "'");
    if (parts.size() == 3) {
        // An index is accepted on a component's list field alone; a class-wide field has none.
        // Whether the element exists is left to readValue, as the length is known only in the
        // running game.
        if (!n.field || !n.field->list)
            throw Malformed("'" + text + "': " + type.name + "." + parts[1] +
                            " is not a list, so it has no element " + parts[2]);
        auto i = parseInteger(parts[2]);
        if (!i || *i < 0)
            throw Malformed("'" + text + "': a list element is named by a number from 0 up");
        n.index = static_cast<std::size_t>(*i);
    }
    return n;
}

}  // namespace

// Tells the kinds that can lead to an object from plain values. A kind not listed here is refused
// by parseObjectName, so a new reference kind must be added.
bool isReferenceKind(core::FieldKind k) {
    switch (k) {
        case core::FieldKind::Object:
        case core::FieldKind::Label:
        case core::FieldKind::Image:
        case core::FieldKind::Button:
        case core::FieldKind::Slider:
        case core::FieldKind::Animator:
        case core::FieldKind::Audio:
        case core::FieldKind::Camera:
        case core::FieldKind::Scroll:
        case core::FieldKind::Component:
            return true;
        default:
            return false;
    }
}

// Needs a name filled by valueOf; in a default one both pointers may be null.
core::FieldKind ValueName::kind() const {
    return classField ? classField->kind : field->kind;
}

const core::EnumInfo* ValueName::enumInfo() const {
    return classField ? classField->enumInfo : field->enumInfo;
}

ValueName parseValueName(const Token& token, const core::Registry& registry) {
    if (token.kind != Token::Kind::Word)
        throw Malformed("expected a value named Class.field, not " + spell(token));
    auto parts = splitDots(token.text);
    // Tested before the class lookup, so a bare word is told how a value is named rather than
    // called an unknown class.
    if (parts.size() < 2) throw Malformed("'" + token.text + "': a value is named Class.field");
    const core::TypeInfo* type = registry.type(parts[0]);
    if (!type) throw Malformed("unknown class '" + parts[0] + "'");
    return valueOf(token.text, *type, parts);
}

ValueRead readValue(const ValueName& name, const core::Engine& engine) {
    ValueRead r;
    // A class-wide value belongs to no component, so it can be read even when no object of the
    // class is shown.
    if (name.classField) {
        r.ok = true;
        r.value = name.classField->get(engine);
        return r;
    }
    const core::Component* c = engine.findFirstOfType(name.type);
    if (!c) {
        r.why = "there is no shown " + name.type->name;
        return r;
    }
    const core::FieldInfo& f = *name.field;
    if (!f.list) {
        r.ok = true;
        r.value = f.get(*c);
        return r;
    }
    std::size_t n = f.count(*c);
    // Without an index the whole list is read into r.list and r.value stays unset. An empty list
    // is still a successful read.
    if (!name.index) {
        for (std::size_t i = 0; i < n; ++i)
            r.list.push_back(f.element(*c, i));
        r.ok = true;
        return r;
    }
    // Elements count from 0, so with two elements index 2 already fails, with a reason ending in
    // "has 2 elements".
    if (*name.index >= n) {
        r.why = name.type->name + "." + f.name + " has " + std::to_string(n) +
                (n == 1 ? " element" : " elements");
        return r;
    }
    r.ok = true;
    r.value = f.element(*c, *name.index);
    return r;
}

// Chooses the form from the spelling first and the registry second. The order of the tests decides
// what an ambiguous name means.
ObjectName parseObjectName(const Token& token, const core::Registry& registry) {
    ObjectName n;
    n.text = token.text;
    if (token.kind == Token::Kind::Op)
        throw Malformed("expected an object, not '" + token.text + "'");
    // Quotes or a slash force a path, so a script can reach an object whose name is also a class
    // or contains dots.
    if (token.kind == Token::Kind::Quoted || token.text.find('/') != std::string::npos) {
        n.form = ObjectName::Form::Path;
        return n;
    }
    auto parts = splitDots(token.text);
    if (parts.size() == 1) {
        // A bare word that names a class means an object carrying that class; otherwise it is
        // taken as a path, and whether it exists is found out in findObject.
        if ((n.carrier = registry.type(token.text))) {
            n.form = ObjectName::Form::Carrier;
        } else {
            n.form = ObjectName::Form::Path;
        }
        return n;
    }
    const core::TypeInfo* type = registry.type(parts[0]);
    const core::EnumInfo* en = registry.enumNamed(parts[0]);
    // A field is tried before an enum value, so when a class and an enum share a name, Name.x is
    // the field if the class has one and the enum value if not.
    bool isField =
        type && parts.size() >= 2 && (type->classField(parts[1]) || type->field(parts[1]));
    if (isField) {
        n.form = ObjectName::Form::Field;
        n.field = valueOf(token.text, *type, parts);
        // Fails while the script is read: a field holding a number or a text could not give an
        // object later either.
        if (!isReferenceKind(n.field.kind()))
            throw Malformed("'" + token.text + "' holds " + kindWithArticle(n.field.kind()) +
                            ", not an object");
        if (n.field.wholeList())
            throw Malformed("'" + token.text + "' is a list; name one element, as in " +
                            token.text + ".0");
        return n;
    }
    if (en) {
        if (parts.size() != 2)
            throw Malformed("'" + token.text + "': a button kind is named Enum.Value");
        auto v = en->valueOf(parts[1]);
        if (!v) throw Malformed(en->name + " has no value '" + parts[1] + "'");
        n.form = ObjectName::Form::ButtonKind;
        n.enumInfo = en;
        n.enumValue = *v;
        return n;
    }
    // No enum has this name at this point, so a known class means that the field is what is wrong.
    if (type) throw Malformed(type->name + " has no field '" + parts[1] + "'");
    throw Malformed("unknown class or enum '" + parts[0] + "'");
}

namespace {

bool hasKind(const core::Object& o, const core::EnumInfo* en, int value) {
    for (auto& c : o.components()) {
        const core::TypeInfo* t = c->type();
        if (!t) continue;
        for (auto& f : t->fields) {
            // Enums are compared by the address of their information, so the field must point to
            // the same EnumInfo the registry gave the parser. Enum lists are not searched.
            if (f.list || f.kind != core::FieldKind::Enum || f.enumInfo != en || !f.get) continue;
            // The value is kept in a local because the pointer from get_if points into it.
            auto v = f.get(*c);
            if (auto* e = std::get_if<core::EnumValue>(&v); e && e->value == value) return true;
        }
    }
    return false;
}

}  // namespace

ObjectFind findObject(const ObjectName& name, const core::Engine& engine) {
    ObjectFind r;
    switch (name.form) {
        case ObjectName::Form::Path:
            r.object = engine.findPath(name.text);
            if (!r.object) r.why = "there is no object " + name.text;
            break;
        case ObjectName::Form::Field: {
            ValueRead v = readValue(name.field, engine);
            if (!v.ok) {
                r.why = v.why;
                break;
            }
            // A null reference, or a value that is no object reference, leaves r.object null and
            // is reported as empty.
            if (auto* o = std::get_if<core::ObjectValue>(&v.value)) r.object = o->object;
            if (!r.object) r.why = name.text + " is empty";
            break;
        }
        case ObjectName::Form::ButtonKind:
            // The callback returns false at a match and true to go on. An object needs both a
            // button part and a component with the enum value; one of them alone does not count.
            engine.visitShown([&](core::Object& o) {
                if (o.button() && hasKind(o, name.enumInfo, name.enumValue)) {
                    r.object = &o;
                    return false;
                }
                return true;
            });
            if (!r.object) r.why = "there is no shown " + name.text + " button";
            break;
        case ObjectName::Form::Carrier:
            engine.visitShown([&](core::Object& o) {
                for (auto& c : o.components())
                    if (c->type() == name.carrier) {
                        r.object = &o;
                        return false;
                    }
                return true;
            });
            if (!r.object) r.why = "no shown object carries " + name.text;
            break;
    }
    return r;
}

std::string kindWithArticle(core::FieldKind k) {
    std::string name = core::fieldKindName(k);
    // Goes by the first letter in lower case: a kind name starting with i gets "an", one starting
    // with s gets "a".
    bool vowel = !name.empty() && std::string("aeiou").find(name[0]) != std::string::npos;
    return (vowel ? "an " : "a ") + name;
}

std::string describeValue(const core::Value& v) {
    if (auto* s = std::get_if<std::string>(&v))
        return nlohmann::json(*s).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return core::valueToString(v);
}

}  // namespace app
