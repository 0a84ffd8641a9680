#pragma once

#include <cstdint>
#include <cstring>
#include <deque>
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

namespace detail {

// A member pointer of any class kept as bytes, so the operations of every field share the same
// few callable types whatever the class and the value. Describing a type then builds and runs no
// code of its own per field: in the browser each distinct callable is compiled at its first call,
// and the start-up paid for some thousand of them before the first picture.
template <std::size_t Size>
class ErasedMember {
  public:
    template <class M>
    static ErasedMember of(M member) {
        static_assert(std::is_member_pointer_v<M> && sizeof(M) == Size);
        ErasedMember e;
        std::memcpy(e.bytes_, &member, Size);
        return e;
    }
    template <class M>
    M as() const {
        static_assert(std::is_member_pointer_v<M> && sizeof(M) == Size);
        M member;
        std::memcpy(&member, bytes_, Size);
        return member;
    }

  private:
    unsigned char bytes_[Size] = {};
};
// Every data member pointer has one size, every member function pointer another.
using DataMember = ErasedMember<sizeof(int Component::*)>;
using MethodMember = ErasedMember<sizeof(void (Component::*)())>;

// What every operation of a field needs besides its arguments, kept once per field by its type
// (TypeInfo::bindings) so that each operation is only a function and a pointer: small enough for
// std::function to hold without an allocation of its own.
struct FieldBinding {
    DataMember member;
    const EnumInfo* en = nullptr;
    std::string_view componentType;  // for component references' faults
};

}  // namespace detail

struct FieldInfo {
    std::string name;
    FieldKind kind = FieldKind::Int;
    bool list = false;
    bool sceneSupplied = true;  // false: run-time state, readable by scripts only
    bool required = false;
    std::size_t minCount = 0;
    const EnumInfo* enumInfo = nullptr;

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
    // What the fields' operations are bound to; a deque, so a binding never moves.
    std::deque<detail::FieldBinding> bindings;

    TypeInfo() = default;
    // The fields' operations point into this description's own bindings.
    TypeInfo(const TypeInfo&) = delete;
    TypeInfo& operator=(const TypeInfo&) = delete;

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

const std::string& clipNameOf(const Engine& e, Clip c);
Clip clipOf(Engine& e, const std::string& name);
bool objectHasPart(const Object& o, FieldKind k);
StateSlots& statesOf(const Engine& e);

// A list field's element, or a plain field's own type.
template <class T>
struct IsVector : std::false_type {
    using Element = T;
};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {
    using Element = T;
};

// What the registry knows of one kind of field value, in one place: its kind, whether it
// refers to something live, how scripts see it and write it, how a scene's value is read into
// it, when it counts as empty, and how it is emptied. A value type with no entry here is a
// field of a kind the scene format does not know.
template <class T>
struct FieldTraits {
    static_assert(sizeof(T) == 0, "a field of a kind the scene format does not know");
};

// The numbers and words scripts read and write; nothing of them is ever dropped.
template <class T>
struct PlainValue {
    static constexpr bool reference = false;
    static constexpr bool droppable = false;
    static bool empty(const T&) { return false; }
    static void drop(T&) {}
};

template <>
struct FieldTraits<bool> : PlainValue<bool> {
    static constexpr FieldKind kind = FieldKind::Bool;
    static Value toValue(bool v, const Engine&, const EnumInfo*) { return v; }
    static bool fromValue(bool& out, const Value& v) {
        if (auto* b = std::get_if<bool>(&v)) return out = *b, true;
        return false;
    }
    static void load(bool& out, const JsonValue& j, FieldLoadContext& ctx, const EnumInfo*,
                     std::string_view) {
        if (!j.isBool()) return ctx.fault("expected true or false, not " + j.kindName());
        out = j.asBool();
    }
};

template <class T>
requires std::is_enum_v<T>
struct FieldTraits<T> : PlainValue<T> {
    static constexpr FieldKind kind = FieldKind::Enum;
    static Value toValue(T v, const Engine&, const EnumInfo* en) {
        return EnumValue{en, static_cast<int>(v)};
    }
    static bool fromValue(T& out, const Value& v) {
        if (auto* e = std::get_if<EnumValue>(&v)) return out = static_cast<T>(e->value), true;
        if (auto* i = std::get_if<std::int64_t>(&v)) return out = static_cast<T>(*i), true;
        return false;
    }
    static void load(T& out, const JsonValue& j, FieldLoadContext& ctx, const EnumInfo* en,
                     std::string_view) {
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
    }
};

// Numbers must fit the field's type: a scene cannot wrap an int or turn a float into infinity.
template <class T>
requires(std::is_integral_v<T> && !std::is_same_v<T, bool>) struct FieldTraits<T> : PlainValue<T> {
    static constexpr FieldKind kind = FieldKind::Int;
    static Value toValue(T v, const Engine&, const EnumInfo*) {
        return static_cast<std::int64_t>(v);
    }
    static bool fromValue(T& out, const Value& v) {
        if (auto* i = std::get_if<std::int64_t>(&v)) return out = static_cast<T>(*i), true;
        return false;
    }
    static void load(T& out, const JsonValue& j, FieldLoadContext& ctx, const EnumInfo*,
                     std::string_view) {
        constexpr auto lo = static_cast<std::int64_t>(std::numeric_limits<T>::min());
        constexpr auto hi = std::numeric_limits<T>::max() > std::numeric_limits<std::int64_t>::max()
                                ? std::numeric_limits<std::int64_t>::max()
                                : static_cast<std::int64_t>(std::numeric_limits<T>::max());
        if (auto bad = j.checkInteger(lo, hi)) return ctx.fault(*bad);
        out = static_cast<T>(j.asInteger());
    }
};

template <class T>
requires std::is_floating_point_v<T>
struct FieldTraits<T> : PlainValue<T> {
    static constexpr FieldKind kind = FieldKind::Float;
    static Value toValue(T v, const Engine&, const EnumInfo*) { return static_cast<double>(v); }
    static bool fromValue(T& out, const Value& v) {
        if (auto* d = std::get_if<double>(&v)) return out = static_cast<T>(*d), true;
        if (auto* i = std::get_if<std::int64_t>(&v)) return out = static_cast<T>(*i), true;
        return false;
    }
    static void load(T& out, const JsonValue& j, FieldLoadContext& ctx, const EnumInfo*,
                     std::string_view) {
        if (auto bad =
                j.checkNumber(std::numeric_limits<T>::lowest(), std::numeric_limits<T>::max()))
            return ctx.fault(*bad);
        out = static_cast<T>(j.asNumber());
    }
};

template <>
struct FieldTraits<std::string> : PlainValue<std::string> {
    static constexpr FieldKind kind = FieldKind::String;
    static Value toValue(const std::string& v, const Engine&, const EnumInfo*) { return v; }
    static bool fromValue(std::string& out, const Value& v) {
        if (auto* s = std::get_if<std::string>(&v)) return out = *s, true;
        return false;
    }
    static void load(std::string& out, const JsonValue& j, FieldLoadContext& ctx, const EnumInfo*,
                     std::string_view) {
        if (!j.isText()) return ctx.fault("expected text, not " + j.kindName());
        out = j.asText();
    }
};

// What a scene names and a script only reads: references are the scene's, not the script's.
template <class T>
struct SceneReference {
    static constexpr bool reference = true;
    static bool fromValue(T&, const Value&) { return false; }
};

template <>
struct FieldTraits<Clip> : SceneReference<Clip> {
    static constexpr FieldKind kind = FieldKind::Clip;
    static constexpr bool droppable = true;
    static Value toValue(Clip v, const Engine& e, const EnumInfo*) {
        return std::string(clipNameOf(e, v));
    }
    static void load(Clip& out, const JsonValue& j, FieldLoadContext& ctx, const EnumInfo*,
                     std::string_view) {
        if (!j.isText()) return ctx.fault("expected a clip name, not " + j.kindName());
        const std::string& n = j.asText();
        if (!ctx.clipExists(n)) return ctx.fault("no sound clip named '" + n + "'");
        out = clipOf(ctx.engine(), n);
    }
    static bool empty(const Clip& v) { return !v; }
    static void drop(Clip& v) { v = Clip{}; }
};

// A sprite is a name, not a reference to anything live: nothing to drop.
template <>
struct FieldTraits<SpriteName> : SceneReference<SpriteName> {
    static constexpr FieldKind kind = FieldKind::Sprite;
    static constexpr bool droppable = false;
    static Value toValue(const SpriteName& v, const Engine&, const EnumInfo*) { return v.name; }
    static void load(SpriteName& out, const JsonValue& j, FieldLoadContext& ctx, const EnumInfo*,
                     std::string_view) {
        if (!j.isText()) return ctx.fault("expected a sprite name, not " + j.kindName());
        const std::string& n = j.asText();
        if (!ctx.spriteExists(n)) return ctx.fault("no sprite named '" + n + "'");
        out.name = n;
    }
    static bool empty(const SpriteName& v) { return v.name.empty(); }
    static void drop(SpriteName&) {}
};

// An object of the scene by its path; found, then checked for what the field wants of it.
template <class T>
struct ObjectReference : SceneReference<T> {
    static constexpr bool droppable = true;
    static bool empty(const T& v) { return !v; }
    static void drop(T& v) { v.reset(); }
    static Object* resolve(const JsonValue& j, FieldLoadContext& ctx) {
        if (j.isNull()) return nullptr;
        if (!j.isText()) {
            ctx.fault("expected an object path, not " + j.kindName());
            return nullptr;
        }
        const std::string& path = j.asText();
        Object* o = ctx.resolve(path);
        if (!o) ctx.fault("'" + path + "' names no object of the scene");
        return o;
    }
};

template <>
struct FieldTraits<Ref<Object>> : ObjectReference<Ref<Object>> {
    static constexpr FieldKind kind = FieldKind::Object;
    static Value toValue(const Ref<Object>& v, const Engine&, const EnumInfo*) {
        return ObjectValue{v.get()};
    }
    static void load(Ref<Object>& out, const JsonValue& j, FieldLoadContext& ctx, const EnumInfo*,
                     std::string_view) {
        if (Object* o = resolve(j, ctx)) out.reset(o);
    }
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

template <class P>
struct FieldTraits<PartRef<P>> : ObjectReference<PartRef<P>> {
    static constexpr FieldKind kind = partKind<P>();
    static Value toValue(const PartRef<P>& v, const Engine&, const EnumInfo*) {
        return ObjectValue{v.object()};
    }
    static void load(PartRef<P>& out, const JsonValue& j, FieldLoadContext& ctx, const EnumInfo*,
                     std::string_view) {
        Object* o = ObjectReference<PartRef<P>>::resolve(j, ctx);
        if (!o) return;
        if (!objectHasPart(*o, kind))
            return ctx.fault("'" + j.asText() + "' has no " + fieldKindName(kind) + " part");
        out.reset(o);
    }
};

template <class C>
struct FieldTraits<Ref<C>> : ObjectReference<Ref<C>> {
    static constexpr FieldKind kind = FieldKind::Component;
    static Value toValue(const Ref<C>& v, const Engine&, const EnumInfo*) {
        return ObjectValue{v ? &v->object() : nullptr};
    }
    static void load(Ref<C>& out, const JsonValue& j, FieldLoadContext& ctx, const EnumInfo*,
                     std::string_view componentType) {
        Object* o = ObjectReference<Ref<C>>::resolve(j, ctx);
        if (!o) return;
        C* c = o->get<C>();
        if (!c) return ctx.fault("'" + j.asText() + "' carries no " + std::string(componentType));
        out.reset(c);
    }
};

template <class T>
struct IsComponentRef : std::false_type {};
template <class C>
struct IsComponentRef<Ref<C>> : std::bool_constant<!std::is_same_v<C, Object>> {
    using Target = C;
};

// One operation of a field: a plain function chosen by class and value type, bound to its field.
template <class R, class... A>
struct FieldCall {
    R (*run)(const FieldBinding&, A...);
    const FieldBinding* bound;
    R operator()(A... a) const { return run(*bound, static_cast<A>(a)...); }
};
template <class R, class... A>
FieldCall<R, A...> bindField(R (*run)(const FieldBinding&, A...), const FieldBinding& bound) {
    return {run, &bound};
}

// A plain field's operations, on member `bound.member` of class C.
template <class C, class T>
struct PlainFieldOps {
    using Traits = FieldTraits<T>;
    static const T& of(const Component& c, const FieldBinding& b) {
        return static_cast<const C&>(c).*(b.member.as<T C::*>());
    }
    static T& of(Component& c, const FieldBinding& b) {
        return static_cast<C&>(c).*(b.member.as<T C::*>());
    }
    static Value get(const FieldBinding& b, const Component& c) {
        return Traits::toValue(of(c, b), c.engine(), b.en);
    }
    static bool set(const FieldBinding& b, Component& c, const Value& v) {
        return Traits::fromValue(of(c, b), v);
    }
    static void load(const FieldBinding& b, Component& c, const JsonValue& j,
                     FieldLoadContext& ctx) {
        Traits::load(of(c, b), j, ctx, b.en, b.componentType);
    }
    static bool empty(const FieldBinding& b, const Component& c) { return Traits::empty(of(c, b)); }
    static void drop(const FieldBinding& b, Component& c) { Traits::drop(of(c, b)); }
};

// A list field's operations: a vector of E.
template <class C, class V>
struct ListFieldOps {
    using E = typename V::value_type;
    using Traits = FieldTraits<E>;
    static const V& of(const Component& c, const FieldBinding& b) {
        return static_cast<const C&>(c).*(b.member.as<V C::*>());
    }
    static V& of(Component& c, const FieldBinding& b) {
        return static_cast<C&>(c).*(b.member.as<V C::*>());
    }
    static std::size_t count(const FieldBinding& b, const Component& c) { return of(c, b).size(); }
    static Value element(const FieldBinding& b, const Component& c, std::size_t i) {
        const V& v = of(c, b);
        if (i >= v.size()) return std::monostate{};
        return Traits::toValue(v[i], c.engine(), b.en);
    }
    static void load(const FieldBinding& b, Component& c, const JsonValue& j,
                     FieldLoadContext& ctx) {
        if (!j.isList()) return ctx.fault("expected a list, not " + j.kindName());
        V& v = of(c, b);
        v.clear();
        for (std::size_t i = 0; i < j.size(); ++i) {
            E e{};
            Traits::load(e, j[i], ctx, b.en, b.componentType);
            v.push_back(std::move(e));
        }
    }
    static bool empty(const FieldBinding& b, const Component& c) {
        const V& v = of(c, b);
        for (auto& e : v)
            if (Traits::empty(e)) return true;
        return v.empty();
    }
    static void drop(const FieldBinding& b, Component& c) {
        for (auto& e : of(c, b))
            Traits::drop(e);
    }
};

// A class-wide field's operations: member `bound.member` of the session's state S.
template <class S, class T>
struct ClassFieldOps {
    using Traits = FieldTraits<T>;
    static T& of(const Engine& e, const FieldBinding& b) {
        return statesOf(e).template get<S>().*(b.member.as<T S::*>());
    }
    static Value get(const FieldBinding& b, const Engine& e) {
        return Traits::toValue(of(e, b), e, b.en);
    }
    static bool set(const FieldBinding& b, const Engine& e, const Value& v) {
        return Traits::fromValue(of(e, b), v);
    }
};

// An operation scenes bind to buttons: member function `fn` of class C.
struct MethodCall {
    void (*run)(const MethodMember&, Component&);
    MethodMember fn;
    void operator()(Component& c) const { run(fn, c); }
};
template <class C>
void callMethod(const MethodMember& fn, Component& c) {
    (static_cast<C&>(c).*(fn.as<void (C::*)()>()))();
}

template <class C>
std::unique_ptr<Component> createComponent() {
    return makeComponent<C>();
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
        t_.methods.push_back({std::move(name), detail::MethodCall{&detail::callMethod<C>,
                                                                  detail::MethodMember::of(fn)}});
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
        t->create = &detail::createComponent<C>;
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
    // A list field has its element's traits; a plain one its own.
    constexpr bool isList = detail::IsVector<T>::value;
    using E = typename detail::IsVector<T>::Element;
    using Traits = detail::FieldTraits<E>;
    f.kind = Traits::kind;
    f.list = isList;
    f.enumInfo = enumFor<E>();
    f.required = Traits::reference;
    t_.bindings.push_back({detail::DataMember::of(member), f.enumInfo, "the component"});
    detail::FieldBinding& b = t_.bindings.back();
    if constexpr (detail::IsComponentRef<E>::value) {
        // The referred type's name lives as long as the registry; a type described later is
        // named generically.
        const TypeInfo* ct = reg_.template typeOf<typename detail::IsComponentRef<E>::Target>();
        if (ct) b.componentType = ct->name;
    }
    if constexpr (isList) {
        using Ops = detail::ListFieldOps<C, T>;
        f.count = detail::bindField(&Ops::count, b);
        f.element = detail::bindField(&Ops::element, b);
        f.load = detail::bindField(&Ops::load, b);
        f.empty = detail::bindField(&Ops::empty, b);
        if constexpr (Traits::droppable) f.drop = detail::bindField(&Ops::drop, b);
    } else {
        using Ops = detail::PlainFieldOps<C, T>;
        f.get = detail::bindField(&Ops::get, b);
        f.set = detail::bindField(&Ops::set, b);
        f.load = detail::bindField(&Ops::load, b);
        f.empty = detail::bindField(&Ops::empty, b);
        if constexpr (Traits::droppable) f.drop = detail::bindField(&Ops::drop, b);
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
    f.kind = detail::FieldTraits<T>::kind;
    f.enumInfo = enumFor<T>();
    f.sceneSupplied = false;
    const EnumInfo* en = f.enumInfo;
    f.get = [get, en](const Component& c) -> Value {
        return detail::FieldTraits<T>::toValue(get(static_cast<const C&>(c)), c.engine(), en);
    };
    f.empty = [](const Component&) { return false; };
    t_.fields.push_back(std::move(f));
    return *this;
}

template <class C>
template <class S, class T>
TypeBuilder<C>& TypeBuilder<C>::classField(std::string name, T S::*member) {
    using Traits = detail::FieldTraits<T>;
    static_assert(!Traits::reference, "class-wide references are the code's own");
    ClassFieldInfo f;
    f.name = std::move(name);
    f.kind = Traits::kind;
    f.enumInfo = enumFor<T>();
    using Ops = detail::ClassFieldOps<S, T>;
    t_.bindings.push_back({detail::DataMember::of(member), f.enumInfo, {}});
    const detail::FieldBinding& b = t_.bindings.back();
    f.get = detail::bindField(&Ops::get, b);
    f.set = detail::bindField(&Ops::set, b);
    t_.classFields.push_back(std::move(f));
    return *this;
}

}  // namespace core
