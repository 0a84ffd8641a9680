#include "core/registry.h"

#include "core/engine.h"

namespace core {

std::optional<int> EnumInfo::valueOf(std::string_view n) const {
    for (auto& [name, v] : values)
        if (name == n) return v;
    return std::nullopt;
}

std::string EnumInfo::nameOf(int v) const {
    for (auto& [name, value] : values)
        if (value == v) return name;
    return std::to_string(v);
}

const FieldInfo* TypeInfo::field(std::string_view n) const {
    for (auto& f : fields)
        if (f.name == n) return &f;
    return nullptr;
}

const ClassFieldInfo* TypeInfo::classField(std::string_view n) const {
    for (auto& f : classFields)
        if (f.name == n) return &f;
    return nullptr;
}

const MethodInfo* TypeInfo::method(std::string_view n) const {
    for (auto& m : methods)
        if (m.name == n) return &m;
    return nullptr;
}

void TypeInfo::dropReferences(Component& c) const {
    for (auto& f : fields)
        if (f.drop) f.drop(c);
}

const TypeInfo* Registry::type(std::string_view name) const {
    auto it = types_.find(name);
    return it == types_.end() ? nullptr : it->second.get();
}

std::vector<const TypeInfo*> Registry::types() const {
    std::vector<const TypeInfo*> out;
    for (auto& [n, t] : types_)
        out.push_back(t.get());
    return out;
}

const EnumInfo* Registry::enumNamed(std::string_view name) const {
    for (auto& e : enums_)
        if (e->name == name) return e.get();
    return nullptr;
}

namespace detail {

bool objectHasPart(const Object& o, FieldKind k) {
    switch (k) {
        case FieldKind::Label:
            return o.label() != nullptr;
        case FieldKind::Image:
            return o.image() != nullptr;
        case FieldKind::Button:
            return o.button() != nullptr;
        case FieldKind::Slider:
            return o.slider() != nullptr;
        case FieldKind::Animator:
            return o.animator() != nullptr;
        case FieldKind::Audio:
            return o.audio() != nullptr;
        case FieldKind::Camera:
            return o.camera() != nullptr;
        case FieldKind::Scroll:
            return o.scroll() != nullptr;
        default:
            return true;
    }
}

const std::string& clipNameOf(const Engine& e, Clip c) {
    return e.clipName(c);
}

Clip clipOf(Engine& e, const std::string& name) {
    return e.clip(name);
}

StateSlots& statesOf(const Engine& e) {
    return e.states();
}

}  // namespace detail

const char* fieldKindName(FieldKind k) {
    switch (k) {
        case FieldKind::Bool:
            return "bool";
        case FieldKind::Int:
            return "int";
        case FieldKind::Float:
            return "real";
        case FieldKind::String:
            return "text";
        case FieldKind::Enum:
            return "enum";
        case FieldKind::Object:
            return "object";
        case FieldKind::Label:
            return "text label";
        case FieldKind::Image:
            return "image";
        case FieldKind::Button:
            return "button";
        case FieldKind::Slider:
            return "slider";
        case FieldKind::Animator:
            return "animator";
        case FieldKind::Audio:
            return "audio source";
        case FieldKind::Camera:
            return "camera";
        case FieldKind::Scroll:
            return "scroll view";
        case FieldKind::Clip:
            return "clip";
        case FieldKind::Sprite:
            return "sprite";
        case FieldKind::Component:
            return "component";
    }
    return "?";
}

std::string valueToString(const Value& v) {
    struct V {
        std::string operator()(std::monostate) const { return "none"; }
        std::string operator()(bool b) const { return b ? "true" : "false"; }
        std::string operator()(std::int64_t i) const { return std::to_string(i); }
        std::string operator()(double d) const {
            char buf[64];
            std::snprintf(buf, sizeof buf, "%.6g", d);
            return buf;
        }
        std::string operator()(const std::string& s) const { return s; }
        std::string operator()(const EnumValue& e) const {
            return e.info ? e.info->nameOf(e.value) : std::to_string(e.value);
        }
        std::string operator()(const ObjectValue& o) const {
            return o.object ? o.object->path() : "none";
        }
    };
    return std::visit(V{}, v);
}

}  // namespace core
