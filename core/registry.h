#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include "core/audio.h"
#include "core/component.h"
#include "core/object.h"
#include "core/state_slots.h"
#include "core/strict_json.h"
#include "core/value.h"

namespace core {

class Engine;

struct EnumInfo {
    std::string name;
    std::vector<std::pair<std::string, int>> values;
    std::optional<int> valueOf(std::string_view n) const;
    std::string nameOf(int v) const;  // the number itself when unnamed
};

// What a field loader may ask of the scene being loaded.
class FieldLoadContext {
  public:
    virtual ~FieldLoadContext() = default;
    virtual Engine& engine() = 0;
    // An object of the scene being loaded by its path; nullptr if there is none.
    virtual Object* resolve(const std::string& path) = 0;
    virtual bool clipExists(std::string_view name) = 0;
    virtual bool spriteExists(std::string_view name) = 0;
    // One fault about the field being loaded (the caller adds file, object and field).
    virtual void fault(const std::string& message) = 0;
};

struct FieldInfo {
    std::string name;
    FieldKind kind = FieldKind::Int;
    bool list = false;
    bool sceneSupplied = true;  // false: run-time state, readable by scripts only
    bool required = false;
    std::size_t minCount = 0;
    const EnumInfo* enumInfo = nullptr;
    std::string componentType;  // for component references

    std::function<Value(const Component&)> get;
    std::function<bool(Component&, const Value&)> set;
    std::function<std::size_t(const Component&)> count;
    std::function<Value(const Component&, std::size_t)> element;
    std::function<void(Component&, const JsonValue&, FieldLoadContext&)> load;
    // True when the field holds nothing (for "required field left empty").
    std::function<bool(const Component&)> empty;
    // Empties a field that refers to objects, parts, components or clips (nullptr for others).
    std::function<void(Component&)> drop;
};

// A class-wide field: a view onto one value of the session's state (Engine::state), so each
// session reads and writes its own.
struct ClassFieldInfo {
    std::string name;
    FieldKind kind = FieldKind::Int;
    const EnumInfo* enumInfo = nullptr;
    std::function<Value(const Engine&)> get;
    std::function<bool(const Engine&, const Value&)> set;
};

struct MethodInfo {
    std::string name;
    std::function<void(Component&)> call;
};

struct TypeInfo {
    std::string name;
    std::function<std::unique_ptr<Component>()> create;
    std::vector<FieldInfo> fields;
    std::vector<ClassFieldInfo> classFields;
    std::vector<MethodInfo> methods;

    const FieldInfo* field(std::string_view n) const;
    const ClassFieldInfo* classField(std::string_view n) const;
    const MethodInfo* method(std::string_view n) const;
    bool is(const Component& c) const { return c.type() == this; }

    // The engine calls this once a component is destroyed: every reference field of the
    // description is emptied, so nothing the component held outlives it by accident.
    void dropReferences(Component& c) const;
};

// ---------------------------------------------------------------- value conversion

namespace detail {

const std::string& clipNameOf(Engine& e, Clip c);
Clip clipOf(Engine& e, const std::string& name);

template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {
    using Element = T;
};

template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {
    using Target = T;
};

template <class T>
struct IsPartRef : std::false_type {};
template <class P>
struct IsPartRef<PartRef<P>> : std::true_type {
    using Part = P;
};

template <class P>
constexpr FieldKind partKind() {
    if constexpr (std::is_same_v<P, TextLabel>)
        return FieldKind::Label;
    else if constexpr (std::is_same_v<P, Image>)
        return FieldKind::Image;
    else if constexpr (std::is_same_v<P, Button>)
        return FieldKind::Button;
    else if constexpr (std::is_same_v<P, Slider>)
        return FieldKind::Slider;
    else if constexpr (std::is_same_v<P, Animator>)
        return FieldKind::Animator;
    else if constexpr (std::is_same_v<P, AudioSource>)
        return FieldKind::Audio;
    else if constexpr (std::is_same_v<P, Camera>)
        return FieldKind::Camera;
    else
        return FieldKind::Scroll;
}

bool objectHasPart(const Object& o, FieldKind k);

template <class T>
constexpr FieldKind kindOf() {
    if constexpr (std::is_same_v<T, bool>)
        return FieldKind::Bool;
    else if constexpr (std::is_enum_v<T>)
        return FieldKind::Enum;
    else if constexpr (std::is_integral_v<T>)
        return FieldKind::Int;
    else if constexpr (std::is_floating_point_v<T>)
        return FieldKind::Float;
    else if constexpr (std::is_same_v<T, std::string>)
        return FieldKind::String;
    else if constexpr (std::is_same_v<T, Clip>)
        return FieldKind::Clip;
    else if constexpr (std::is_same_v<T, SpriteName>)
        return FieldKind::Sprite;
    else if constexpr (std::is_same_v<T, Ref<Object>>)
        return FieldKind::Object;
    else if constexpr (IsPartRef<T>::value)
        return partKind<typename IsPartRef<T>::Part>();
    else if constexpr (IsRef<T>::value)
        return FieldKind::Component;
    else
        static_assert(sizeof(T) == 0, "a field of a kind the scene format does not know");
}

// Converts a stored value to what scripts see.
template <class T>
Value toValue(const T& v, Engine& e) {
    if constexpr (std::is_same_v<T, bool>)
        return v;
    else if constexpr (std::is_enum_v<T>)
        return EnumValue{nullptr, static_cast<int>(v)};
    else if constexpr (std::is_integral_v<T>)
        return static_cast<std::int64_t>(v);
    else if constexpr (std::is_floating_point_v<T>)
        return static_cast<double>(v);
    else if constexpr (std::is_same_v<T, std::string>)
        return v;
    else if constexpr (std::is_same_v<T, Clip>)
        return std::string(clipNameOf(e, v));
    else if constexpr (std::is_same_v<T, SpriteName>)
        return v.name;
    else if constexpr (std::is_same_v<T, Ref<Object>>)
        return ObjectValue{v.get()};
    else if constexpr (IsPartRef<T>::value)
        return ObjectValue{v.object()};
    else if constexpr (IsRef<T>::value)
        return ObjectValue{v ? &v->object() : nullptr};
    else
        return std::monostate{};
}

// Writes a script's value into a field; false when it does not fit.
template <class T>
bool fromValue(T& out, const Value& v) {
    if constexpr (std::is_same_v<T, bool>) {
        if (auto* b = std::get_if<bool>(&v)) return out = *b, true;
        return false;
    } else if constexpr (std::is_enum_v<T>) {
        if (auto* e = std::get_if<EnumValue>(&v)) return out = static_cast<T>(e->value), true;
        if (auto* i = std::get_if<std::int64_t>(&v)) return out = static_cast<T>(*i), true;
        return false;
    } else if constexpr (std::is_integral_v<T>) {
        if (auto* i = std::get_if<std::int64_t>(&v)) return out = static_cast<T>(*i), true;
        return false;
    } else if constexpr (std::is_floating_point_v<T>) {
        if (auto* d = std::get_if<double>(&v)) return out = static_cast<T>(*d), true;
        if (auto* i = std::get_if<std::int64_t>(&v)) return out = static_cast<T>(*i), true;
        return false;
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (auto* s = std::get_if<std::string>(&v)) return out = *s, true;
        return false;
    } else {
        return false;  // references are the scene's, not the script's
    }
}

// Reads one scene value into a field. Numbers must fit the field's type: a scene cannot
// wrap an int or turn a float into infinity.
template <class T>
void loadOne(T& out, const JsonValue& j, FieldLoadContext& ctx, const EnumInfo* en,
             const std::string& componentType) {
    if constexpr (std::is_same_v<T, bool>) {
        if (!j.isBool()) return ctx.fault("expected true or false, not " + j.kindName());
        out = j.asBool();
    } else if constexpr (std::is_enum_v<T>) {
        if (j.isInteger()) {
            if (auto bad = j.checkInteger(std::numeric_limits<int>::min(),
                                          std::numeric_limits<int>::max()))
                return ctx.fault(*bad);
            out = static_cast<T>(j.asInteger());
        } else if (j.isText() && en) {
            auto v = en->valueOf(j.asText());
            if (!v) return ctx.fault("unknown value '" + j.asText() + "' of " + en->name);
            out = static_cast<T>(*v);
        } else {
            return ctx.fault("expected a name of " + (en ? en->name : std::string("the enum")) +
                             ", not " + j.kindName());
        }
    } else if constexpr (std::is_integral_v<T>) {
        constexpr auto lo = static_cast<std::int64_t>(std::numeric_limits<T>::min());
        constexpr auto hi = std::numeric_limits<T>::max() > std::numeric_limits<std::int64_t>::max()
                                ? std::numeric_limits<std::int64_t>::max()
                                : static_cast<std::int64_t>(std::numeric_limits<T>::max());
        if (auto bad = j.checkInteger(lo, hi)) return ctx.fault(*bad);
        out = static_cast<T>(j.asInteger());
    } else if constexpr (std::is_floating_point_v<T>) {
        if (auto bad =
                j.checkNumber(std::numeric_limits<T>::lowest(), std::numeric_limits<T>::max()))
            return ctx.fault(*bad);
        out = static_cast<T>(j.asNumber());
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (!j.isText()) return ctx.fault("expected text, not " + j.kindName());
        out = j.asText();
    } else if constexpr (std::is_same_v<T, Clip>) {
        if (!j.isText()) return ctx.fault("expected a clip name, not " + j.kindName());
        const std::string& n = j.asText();
        if (!ctx.clipExists(n)) return ctx.fault("no sound clip named '" + n + "'");
        out = clipOf(ctx.engine(), n);
    } else if constexpr (std::is_same_v<T, SpriteName>) {
        if (!j.isText()) return ctx.fault("expected a sprite name, not " + j.kindName());
        const std::string& n = j.asText();
        if (!ctx.spriteExists(n)) return ctx.fault("no sprite named '" + n + "'");
        out.name = n;
    } else {
        if (j.isNull()) return;
        if (!j.isText()) return ctx.fault("expected an object path, not " + j.kindName());
        const std::string& path = j.asText();
        Object* o = ctx.resolve(path);
        if (!o) return ctx.fault("'" + path + "' names no object of the scene");
        if constexpr (std::is_same_v<T, Ref<Object>>) {
            out.reset(o);
        } else if constexpr (IsPartRef<T>::value) {
            constexpr FieldKind k = partKind<typename IsPartRef<T>::Part>();
            if (!objectHasPart(*o, k))
                return ctx.fault("'" + path + "' has no " + fieldKindName(k) + " part");
            out.reset(o);
        } else {
            using C = typename IsRef<T>::Target;
            C* c = o->get<C>();
            if (!c) return ctx.fault("'" + path + "' carries no " + componentType);
            out.reset(c);
        }
    }
}

template <class T>
bool isEmpty(const T& v) {
    if constexpr (std::is_same_v<T, Clip>)
        return !v;
    else if constexpr (std::is_same_v<T, SpriteName>)
        return v.name.empty();
    else if constexpr (std::is_same_v<T, Ref<Object>> || IsPartRef<T>::value || IsRef<T>::value)
        return !v;
    else
        return false;
}

// Fields that point at something live; a sprite is a name, not a reference.
template <class T>
constexpr bool isDroppable() {
    return std::is_same_v<T, Clip> || std::is_same_v<T, Ref<Object>> || IsPartRef<T>::value ||
           IsRef<T>::value;
}

template <class T>
void dropOne(T& v) {
    if constexpr (std::is_same_v<T, Clip>)
        v = Clip{};
    else
        v.reset();
}

StateSlots& statesOf(const Engine& e);

template <class T>
constexpr bool isReference() {
    return std::is_same_v<T, Clip> || std::is_same_v<T, SpriteName> ||
           std::is_same_v<T, Ref<Object>> || IsPartRef<T>::value || IsRef<T>::value;
}

}  // namespace detail

// ---------------------------------------------------------------- building type descriptions

class Registry;

template <class C>
class TypeBuilder {
  public:
    TypeBuilder(Registry& r, TypeInfo& t) : reg_(r), t_(t) {}

    // A field the scene supplies. References must be filled unless marked optional().
    template <class T>
    TypeBuilder& field(std::string name, T C::*member);
    // Run-time state of each component: scripts read and write it, scenes do not.
    template <class T>
    TypeBuilder& state(std::string name, T C::*member);
    // A read-only value computed by the component.
    template <class T>
    TypeBuilder& property(std::string name, std::function<T(const C&)> get);
    // A class-wide field: the name scripts and dumps know, viewing a member of one of the
    // session's state types.
    template <class S, class T>
    TypeBuilder& classField(std::string name, T S::*member);
    // An operation scenes bind to buttons.
    TypeBuilder& method(std::string name, void (C::*fn)()) {
        t_.methods.push_back({std::move(name), [fn](Component& c) { (static_cast<C&>(c).*fn)(); }});
        return *this;
    }
    TypeBuilder& optional() {
        t_.fields.back().required = false;
        return *this;
    }
    TypeBuilder& atLeast(std::size_t n) {
        t_.fields.back().minCount = n;
        return *this;
    }

  private:
    template <class T>
    const EnumInfo* enumFor();
    Registry& reg_;
    TypeInfo& t_;
};

// Every component type the scenes may name, with its fields and operations. Built once at
// start-up by the game's registration functions.
class Registry {
  public:
    template <class C>
    TypeBuilder<C> add(std::string name) {
        auto t = std::make_unique<TypeInfo>();
        t->name = name;
        t->create = [] { return makeComponent<C>(); };
        TypeInfo& ref = *t;
        types_.emplace(std::move(name), std::move(t));
        byType_[std::type_index(typeid(C))] = &ref;
        return TypeBuilder<C>(*this, ref);
    }
    template <class E>
    const EnumInfo& addEnum(std::string name, std::vector<std::pair<std::string, int>> values) {
        auto info = std::make_unique<EnumInfo>();
        info->name = std::move(name);
        info->values = std::move(values);
        const EnumInfo& ref = *info;
        enumsByType_[std::type_index(typeid(E))] = &ref;
        enums_.push_back(std::move(info));
        return ref;
    }
    template <class E>
    const EnumInfo* enumOf() const {
        auto it = enumsByType_.find(std::type_index(typeid(E)));
        return it == enumsByType_.end() ? nullptr : it->second;
    }
    const EnumInfo* enumNamed(std::string_view name) const;
    template <class C>
    const TypeInfo* typeOf() const {
        auto it = byType_.find(std::type_index(typeid(C)));
        return it == byType_.end() ? nullptr : it->second;
    }
    const TypeInfo* type(std::string_view name) const;
    std::vector<const TypeInfo*> types() const;
    const std::vector<std::unique_ptr<EnumInfo>>& enums() const { return enums_; }

  private:
    std::map<std::string, std::unique_ptr<TypeInfo>, std::less<>> types_;
    std::map<std::type_index, const TypeInfo*> byType_;
    std::vector<std::unique_ptr<EnumInfo>> enums_;
    std::map<std::type_index, const EnumInfo*> enumsByType_;
};

template <class C>
template <class T>
const EnumInfo* TypeBuilder<C>::enumFor() {
    if constexpr (std::is_enum_v<T>)
        return reg_.template enumOf<T>();
    else
        return nullptr;
}

template <class C>
template <class T>
TypeBuilder<C>& TypeBuilder<C>::field(std::string name, T C::*member) {
    FieldInfo f;
    f.name = std::move(name);
    if constexpr (detail::IsVector<T>::value) {
        using E = typename detail::IsVector<T>::Element;
        f.kind = detail::kindOf<E>();
        f.list = true;
        f.enumInfo = enumFor<E>();
        f.required = detail::isReference<E>();
        if constexpr (detail::IsRef<E>::value && !std::is_same_v<E, Ref<Object>>) {
            const TypeInfo* ct = reg_.template typeOf<typename detail::IsRef<E>::Target>();
            f.componentType = ct ? ct->name : "the component";
        }
        const EnumInfo* en = f.enumInfo;
        std::string ctype = f.componentType;
        f.count = [member](const Component& c) {
            return (static_cast<const C&>(c).*member).size();
        };
        f.element = [member, en](const Component& c, std::size_t i) -> Value {
            auto& v = static_cast<const C&>(c).*member;
            if (i >= v.size()) return std::monostate{};
            Value out = detail::toValue(v[i], c.engine());
            if (auto* e = std::get_if<EnumValue>(&out)) e->info = en;
            return out;
        };
        f.load = [member, en, ctype](Component& c, const JsonValue& j, FieldLoadContext& ctx) {
            if (!j.isList()) return ctx.fault("expected a list, not " + j.kindName());
            auto& v = static_cast<C&>(c).*member;
            v.clear();
            for (std::size_t i = 0; i < j.size(); ++i) {
                E e{};
                detail::loadOne(e, j[i], ctx, en, ctype);
                v.push_back(std::move(e));
            }
        };
        f.empty = [member](const Component& c) {
            auto& v = static_cast<const C&>(c).*member;
            for (auto& e : v)
                if (detail::isEmpty(e)) return true;
            return v.empty();
        };
        if constexpr (detail::isDroppable<E>())
            f.drop = [member](Component& c) {
                for (auto& e : static_cast<C&>(c).*member)
                    detail::dropOne(e);
            };
    } else {
        f.kind = detail::kindOf<T>();
        f.enumInfo = enumFor<T>();
        f.required = detail::isReference<T>();
        if constexpr (detail::IsRef<T>::value && !std::is_same_v<T, Ref<Object>>) {
            const TypeInfo* ct = reg_.template typeOf<typename detail::IsRef<T>::Target>();
            f.componentType = ct ? ct->name : "the component";
        }
        const EnumInfo* en = f.enumInfo;
        std::string ctype = f.componentType;
        f.get = [member, en](const Component& c) -> Value {
            Value out = detail::toValue(static_cast<const C&>(c).*member, c.engine());
            if (auto* e = std::get_if<EnumValue>(&out)) e->info = en;
            return out;
        };
        f.set = [member](Component& c, const Value& v) {
            return detail::fromValue(static_cast<C&>(c).*member, v);
        };
        f.load = [member, en, ctype](Component& c, const JsonValue& j, FieldLoadContext& ctx) {
            detail::loadOne(static_cast<C&>(c).*member, j, ctx, en, ctype);
        };
        f.empty = [member](const Component& c) {
            return detail::isEmpty(static_cast<const C&>(c).*member);
        };
        if constexpr (detail::isDroppable<T>())
            f.drop = [member](Component& c) { detail::dropOne(static_cast<C&>(c).*member); };
    }
    t_.fields.push_back(std::move(f));
    return *this;
}

template <class C>
template <class T>
TypeBuilder<C>& TypeBuilder<C>::state(std::string name, T C::*member) {
    field(std::move(name), member);
    auto& f = t_.fields.back();
    f.sceneSupplied = false;
    f.required = false;
    f.load = nullptr;
    return *this;
}

template <class C>
template <class T>
TypeBuilder<C>& TypeBuilder<C>::property(std::string name, std::function<T(const C&)> get) {
    FieldInfo f;
    f.name = std::move(name);
    f.kind = detail::kindOf<T>();
    f.enumInfo = enumFor<T>();
    f.sceneSupplied = false;
    const EnumInfo* en = f.enumInfo;
    f.get = [get, en](const Component& c) -> Value {
        Value out = detail::toValue(get(static_cast<const C&>(c)), c.engine());
        if (auto* e = std::get_if<EnumValue>(&out)) e->info = en;
        return out;
    };
    f.empty = [](const Component&) { return false; };
    t_.fields.push_back(std::move(f));
    return *this;
}

template <class C>
template <class S, class T>
TypeBuilder<C>& TypeBuilder<C>::classField(std::string name, T S::*member) {
    static_assert(!detail::isReference<T>(), "class-wide references are the code's own");
    ClassFieldInfo f;
    f.name = std::move(name);
    f.kind = detail::kindOf<T>();
    f.enumInfo = enumFor<T>();
    const EnumInfo* en = f.enumInfo;
    f.get = [member, en](const Engine& e) -> Value {
        (void)en;  // only enums name their values
        const T& v = detail::statesOf(e).template get<S>().*member;
        Value out;
        if constexpr (std::is_same_v<T, bool>)
            out = v;
        else if constexpr (std::is_enum_v<T>)
            out = EnumValue{en, static_cast<int>(v)};
        else if constexpr (std::is_integral_v<T>)
            out = static_cast<std::int64_t>(v);
        else if constexpr (std::is_floating_point_v<T>)
            out = static_cast<double>(v);
        else if constexpr (std::is_same_v<T, std::string>)
            out = v;
        return out;
    };
    f.set = [member](const Engine& e, const Value& v) {
        return detail::fromValue(detail::statesOf(e).template get<S>().*member, v);
    };
    t_.classFields.push_back(std::move(f));
    return *this;
}

}  // namespace core
