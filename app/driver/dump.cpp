/*
 * Turns the engine's present state into JSON and then into text. sceneState walks the roots of the
 * loaded scene and the kept ones; object adds an object's parts, components and children, going
 * down by recursion, and field values pass through valueToJson. formatState lays out such JSON as
 * text, and dumpText joins the two steps. The JSON type keeps keys in the order they were
 * inserted, so the order of assignments here is the order in the dump.
 */
#include "app/driver/dump.h"

#include <cstdio>
#include <cstdlib>

#include <nlohmann/json.hpp>

#include "core/engine.h"
#include "core/registry.h"

namespace app {

using Json = nlohmann::ordered_json;

namespace {

// Prints six significant digits and parses them back, so a float 0.1 widened to 0.10000000149 is
// stored as 0.1. An infinite or NaN value survives the trip and comes out as null when the JSON is
// written.
Json real(double d) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.6g", d);
    return std::strtod(buf, nullptr);
}

Json color(const core::Color& c) {
    // Adding a half rounds to the nearest step and the clamp keeps two hex digits a channel: 0.5
    // gives 127.5 + 0.5 = 128, written 80, and 1.2 gives 306, cut to 255, written ff.
    auto byte = [](float f) {
        int v = static_cast<int>(f * 255.0f + 0.5f);
        return v < 0 ? 0 : (v > 255 ? 255 : v);
    };
    char buf[16];
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x%02x", byte(c.r), byte(c.g), byte(c.b), byte(c.a));
    return buf;
}

// A part the object lacks leaves no key, so a missing key means a missing part.
Json parts(const core::Object& o, const core::Engine& engine) {
    Json j = Json::object();
    if (auto* l = o.label()) j["label"] = {{"text", l->text}, {"color", color(l->color)}};
    if (auto* im = o.image()) j["image"] = {{"sprite", im->sprite}, {"color", color(im->color)}};
    if (auto* b = o.button()) j["button"] = {{"interactable", b->interactable}};
    if (auto* s = o.slider())
        j["slider"] = {{"value", real(s->value())}, {"min", real(s->min)}, {"max", real(s->max)}};
    if (auto* a = o.animator()) {
        Json flags = Json::object();
        for (auto& n : a->flagNames())
            flags[n] = a->getBool(n);
        j["animator"] = {{"flags", flags}, {"sprite", a->currentSprite(engine.preciseTime())}};
    }
    if (auto* s = o.audio())
        j["audio"] = {{"clip", engine.clipName(s->clip)},
                      {"playing", s->isPlaying()},
                      {"volume", real(s->volume)}};
    if (o.touch()) j["touch"] = true;
    if (auto* s = o.scroll()) {
        // A scroll without content is written with a null content, which keeps it apart from an
        // object with no scroll at all.
        core::Object* content = s->content.get();
        j["scroll"] = {{"content", content ? Json(content->path()) : Json(nullptr)},
                       {"offset", real(s->offset)}};
    }
    if (auto* c = o.camera()) {
        auto& v = c->viewport;
        j["camera"] = {{"viewport", {real(v.x), real(v.y), real(v.w), real(v.h)}}};
    }
    return j;
}

Json component(const core::Component& c) {
    const core::TypeInfo* t = c.type();
    Json j = {{"type", t ? Json(t->name) : Json(nullptr)}};
    // A component without type information cannot list its fields, so it gets a null type and no
    // "fields" key.
    if (!t) return j;
    Json fields = Json::object();
    for (auto& f : t->fields) {
        // A list needs both its count and its element reader. A field with neither these nor a
        // plain getter is left out.
        if (f.list && f.count && f.element) {
            Json list = Json::array();
            std::size_t n = f.count(c);
            for (std::size_t i = 0; i < n; ++i)
                list.push_back(valueToJson(f.element(c, i)));
            fields[f.name] = std::move(list);
        } else if (f.get) {
            fields[f.name] = valueToJson(f.get(c));
        }
    }
    j["fields"] = std::move(fields);
    return j;
}

Json object(const core::Object& o, const core::Engine& engine) {
    Json j = {{"name", o.name()}, {"active", o.activeSelf()}};
    auto p = o.position;
    // A brace list of numbers becomes a JSON array. The third number appears when z is not zero,
    // so flat objects keep a short "pos".
    j["pos"] = p.z == 0 ? Json{real(p.x), real(p.y)} : Json{real(p.x), real(p.y), real(p.z)};
    Json own = parts(o, engine);
    // The parts are spread beside "name" and "active" rather than nested, so a part's key must not
    // match one of the object's own.
    for (auto& [k, v] : own.items())
        j[k] = std::move(v);
    if (!o.components().empty()) {
        Json cs = Json::array();
        for (auto& c : o.components())
            cs.push_back(component(*c));
        j["components"] = std::move(cs);
    }
    if (!o.children().empty()) {
        Json ch = Json::array();
        // A destroyed child is skipped together with its whole subtree, since the recursion does
        // not enter it.
        for (auto& c : o.children())
            if (!c->destroyed()) ch.push_back(object(*c, engine));
        j["children"] = std::move(ch);
    }
    return j;
}

Json roots(const std::vector<std::unique_ptr<core::Object>>& list, const core::Engine& engine) {
    Json a = Json::array();
    for (auto& r : list)
        if (!r->destroyed()) a.push_back(object(*r, engine));
    return a;
}

}  // namespace

// Picks an overload by the alternative the value holds. An enum value is written by name when its
// enum is known, else as its number. An object reference becomes its path and is not expanded, so
// objects that refer to each other cannot cause endless recursion.
Json valueToJson(const core::Value& v) {
    struct V {
        Json operator()(std::monostate) const { return nullptr; }
        Json operator()(bool b) const { return b; }
        Json operator()(std::int64_t i) const { return i; }
        Json operator()(double d) const { return real(d); }
        Json operator()(const std::string& s) const { return s; }
        Json operator()(const core::EnumValue& e) const {
            if (e.info) return e.info->nameOf(e.value);
            return e.value;
        }
        Json operator()(const core::ObjectValue& o) const {
            return o.object ? Json(o.object->path()) : Json(nullptr);
        }
    };
    return std::visit(V{}, v);
}

namespace {

// Replaces invalid UTF-8 with the replacement character; the default handler would throw and lose
// the whole dump over one bad string.
constexpr auto kReplace = Json::error_handler_t::replace;

// Empty lists and objects count as plain too, so they are written as [] or {} with no line break
// inside.
bool scalar(const Json& j) {
    return !j.is_structured() || j.empty();
}

// Like an indented dump, but a list of plain values stays on one line ("pos": [960.0, 100.0]).
void write(std::string& out, const Json& j, int indent) {
    if (scalar(j)) {
        out += j.dump(-1, ' ', false, kReplace);
        return;
    }
    // Padding for the children, two deeper than this value. The opening bracket gets none because
    // the caller has already written what stands before it; the closing one goes back to this
    // value's own indent.
    std::string pad(static_cast<std::size_t>(indent) + 2, ' ');
    if (j.is_array()) {
        bool flat = true;
        for (auto& e : j)
            flat = flat && scalar(e);
        if (flat) {
            out += '[';
            for (std::size_t i = 0; i < j.size(); ++i) {
                if (i) out += ", ";
                out += j[i].dump(-1, ' ', false, kReplace);
            }
            out += ']';
            return;
        }
        out += "[\n";
        for (std::size_t i = 0; i < j.size(); ++i) {
            out += pad;
            write(out, j[i], indent + 2);
            out += i + 1 < j.size() ? ",\n" : "\n";
        }
    } else {
        out += "{\n";
        std::size_t i = 0;
        for (auto& [k, v] : j.items()) {
            // Passing the key through Json quotes and escapes it like any other string.
            out += pad + Json(k).dump(-1, ' ', false, kReplace) + ": ";
            write(out, v, indent + 2);
            // Here the counter is raised before the test: with two entries, the first compares 1 <
            // 2 and gets a comma, the second 2 < 2 and gets none.
            out += ++i < j.size() ? ",\n" : "\n";
        }
    }
    out += std::string(static_cast<std::size_t>(indent), ' ');
    out += j.is_array() ? ']' : '}';
}

}  // namespace

// The text ends at the last bracket, without a line break.
std::string formatState(const Json& state) {
    std::string out;
    write(out, state, 0);
    return out;
}

Json sceneState(const core::Engine& engine) {
    Json j;
    j["scene"] = engine.sceneName();
    j["frame"] = engine.frameCount();
    j["time"] = real(engine.preciseTime());
    j["objects"] = roots(engine.sceneRoots(), engine);
    j["kept"] = roots(engine.keptRoots(), engine);
    Json classes = Json::object();
    for (const core::TypeInfo* t : engine.registry().types()) {
        // Types without class-wide fields are left out, so "classes" holds no empty entries.
        if (t->classFields.empty()) continue;
        Json fields = Json::object();
        for (auto& f : t->classFields)
            fields[f.name] = valueToJson(f.get(engine));
        classes[t->name] = std::move(fields);
    }
    j["classes"] = std::move(classes);
    return j;
}

std::string dumpText(const core::Engine& engine) {
    return formatState(sceneState(engine));
}

}  // namespace app
