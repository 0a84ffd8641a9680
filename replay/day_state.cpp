/*
 * Moves a day's state between the running engine and the flat name and value lists of a replay,
 * finding fields through the registry by "Type.field" text. classFields and storedValues take the
 * starting state out, and applyClassFields and applyStored put it back. captureOutcome reads a
 * fixed set of names when the day ends and works out the score from what it has just read. Engine
 * values pass through toFieldValue on the way out, so a kind it cannot express is left out of the
 * list. describe and differences work on finished outcomes alone and never touch the engine.
 */
#include "replay/day_state.h"

#include <cmath>
#include <cstdio>

#include "core/engine.h"
#include "core/prefs.h"
#include "core/registry.h"

namespace replay {

namespace {

// What a day's end is judged by. Names the game does not have are left out of the outcome.
constexpr std::string_view kOutcomeNames[] = {
    "GameManager.state",   "GameManager.playingState", "Stage.stageDifficulty",
    "TimeSystem.timeHour", "TimeSystem.timeMinute",    "TimeSystem.timeSecond",
    "Angry.angryNum",      "Laughing.laughingNum",     "StressUI.StressNum",
    "Hungry.hungryNum",    "Mosquito.mosNum",          "FatherEvent.pushingNum",
};
constexpr std::int64_t kEndlessStage = 10;
constexpr std::int64_t kGameover = 2;

// A class-wide field, else the field of the first component of the type anywhere in the tree
// (a cleared day may have hidden the manager).
std::optional<core::Value> readNamed(core::Engine& engine, const core::Registry& registry,
                                     std::string_view name) {
    // Splits at the first dot: "Stage.stageDifficulty" gives "Stage" and "stageDifficulty".
    // Without a dot, find returns npos and the whole name is looked up as a type; the check below
    // then returns before dot + 1 could wrap round to 0.
    std::size_t dot = name.find('.');
    const core::TypeInfo* type = registry.type(name.substr(0, dot));
    if (!type || dot == std::string_view::npos) return std::nullopt;
    std::string_view field = name.substr(dot + 1);
    if (const core::ClassFieldInfo* cf = type->classField(field)) return cf->get(engine);
    const core::FieldInfo* f = type->field(field);
    if (!f || f->list || !f->get) return std::nullopt;
    const core::Component* found = nullptr;
    engine.visitAll([&](core::Object& o) {
        for (auto& c : o.components())
            if (type->is(*c)) {
                found = c.get();
                return false;
            }
        return true;
    });
    // No component of the type gives nullopt, so captureOutcome leaves the name out instead of
    // recording a zero that was never read.
    if (!found) return std::nullopt;
    return f->get(*found);
}

// For messages only: a double is cut to nine significant digits here, while differences compares
// the full values. Text is quoted, which keeps the text "3" apart from the number 3.
std::string valueText(const FieldValue& v) {
    if (auto* b = std::get_if<bool>(&v)) return *b ? "true" : "false";
    if (auto* i = std::get_if<std::int64_t>(&v)) return std::to_string(*i);
    if (auto* d = std::get_if<double>(&v)) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.9g", *d);
        return buf;
    }
    return "\"" + std::get<std::string>(v) + "\"";
}

// Null when the outcome lacks the name. The pointer leads into o.values, so it holds only until
// that vector is changed.
const FieldValue* valueOf(const Outcome& o, std::string_view name) {
    for (const NamedValue& v : o.values)
        if (v.name == name) return &v.value;
    return nullptr;
}

}  // namespace

// An enum is kept as its underlying number, so it comes back to applyClassFields as a plain
// integer.
std::optional<FieldValue> toFieldValue(const core::Value& v) {
    if (auto* b = std::get_if<bool>(&v)) return FieldValue{*b};
    if (auto* i = std::get_if<std::int64_t>(&v)) return FieldValue{*i};
    if (auto* d = std::get_if<double>(&v)) return FieldValue{*d};
    if (auto* s = std::get_if<std::string>(&v)) return FieldValue{*s};
    if (auto* e = std::get_if<core::EnumValue>(&v)) return FieldValue{std::int64_t{e->value}};
    return std::nullopt;
}

std::vector<NamedValue> classFields(const core::Registry& registry, const core::Engine& engine) {
    std::vector<NamedValue> out;
    for (const core::TypeInfo* t : registry.types())
        for (const core::ClassFieldInfo& f : t->classFields)
            if (auto v = toFieldValue(f.get(engine))) out.push_back({t->name + "." + f.name, *v});
    return out;
}

// An empty result means every value was set. On failure the values ahead of the named one stay
// written; nothing is rolled back.
std::string applyClassFields(const core::Registry& registry, const core::Engine& engine,
                             const std::vector<NamedValue>& values) {
    for (const NamedValue& v : values) {
        std::size_t dot = v.name.find('.');
        const core::TypeInfo* t = dot == std::string::npos
                                      ? nullptr
                                      : registry.type(std::string_view(v.name).substr(0, dot));
        const core::ClassFieldInfo* f =
            t ? t->classField(std::string_view(v.name).substr(dot + 1)) : nullptr;
        if (!f) return "the game has no class-wide field " + v.name;
        // Each kind goes into core::Value as the same C++ type, without conversion; the field's
        // own set then decides whether it takes that kind.
        core::Value value = std::visit([](const auto& x) { return core::Value{x}; }, v.value);
        if (!f->set(engine, value))
            return "the class-wide field " + v.name + " cannot hold " + valueText(v.value);
    }
    return {};
}

std::vector<StoredEntry> storedValues(const core::Prefs& prefs) {
    std::vector<StoredEntry> out;
    for (const auto& [key, value] : prefs.values())
        out.push_back({key, value});
    return out;
}

// The kind held by the entry picks the setter, so an int32 stays an int and a float a float.
// Nothing is removed here: keys missing from entries are left as they are.
void applyStored(core::Prefs& prefs, const std::vector<StoredEntry>& entries) {
    for (const StoredEntry& e : entries) {
        if (auto* i = std::get_if<std::int32_t>(&e.value))
            prefs.setInt(e.key, *i);
        else if (auto* f = std::get_if<float>(&e.value))
            prefs.setFloat(e.key, *f);
        else
            prefs.setString(e.key, std::get<std::string>(e.value));
    }
}

Outcome captureOutcome(core::Engine& engine, const core::Registry& registry, Outcome::Ending ending,
                       std::int64_t steps) {
    Outcome o;
    o.ending = ending;
    o.steps = steps;
    o.clock = engine.preciseTime();
    for (std::string_view name : kOutcomeNames)
        if (auto v = readNamed(engine, registry, name))
            if (auto fv = toFieldValue(*v)) o.values.push_back({std::string(name), *fv});
    // The endless day's score is the time it lasted, taken when it is lost.
    auto number = [&](std::string_view name) -> std::int64_t {
        // A name that was not captured, or is not an integer, counts as 0. Neither constant tested
        // below is 0, so a missing state or stage can't pass for a lost endless day.
        const FieldValue* v = valueOf(o, name);
        const std::int64_t* i = v ? std::get_if<std::int64_t>(v) : nullptr;
        return i ? *i : 0;
    };
    // Minute 12 and second 30 give 12 * 60 + 30 = 750; the hour plays no part. For every other day
    // the score is left untouched.
    if (number("Stage.stageDifficulty") == kEndlessStage &&
        number("GameManager.state") == kGameover)
        o.score = number("TimeSystem.timeMinute") * 60 + number("TimeSystem.timeSecond");
    return o;
}

std::string describe(const Outcome& o) {
    std::string s = std::string(endingName(o.ending)) + " after " + std::to_string(o.steps) +
                    " steps, score " + std::to_string(o.score);
    for (const NamedValue& v : o.values)
        s += ", " + v.name + " " + valueText(v.value);
    return s;
}

// An empty result means the outcomes agree. The first argument is labelled recorded and the second
// replayed, so swapping them misleads the reader.
std::string differences(const Outcome& a, const Outcome& b) {
    std::string s;
    auto line = [&](const std::string& what, const std::string& x, const std::string& y) {
        s += "  " + what + ": recorded " + x + ", replayed " + y + "\n";
    };
    if (a.ending != b.ending) line("ending", endingName(a.ending), endingName(b.ending));
    if (a.steps != b.steps) line("steps", std::to_string(a.steps), std::to_string(b.steps));
    // Compared exactly, with no tolerance: a clock that differs in its last bit counts as a
    // difference.
    if (a.clock != b.clock) line("clock", valueText(a.clock), valueText(b.clock));
    if (a.score != b.score) line("score", std::to_string(a.score), std::to_string(b.score));
    // Values are matched by name, not by position. The comparison includes the kind, so integer 1
    // and real 1.0 differ.
    for (const NamedValue& v : a.values) {
        const FieldValue* w = valueOf(b, v.name);
        if (!w)
            line(v.name, valueText(v.value), "nothing");
        else if (!(*w == v.value))
            line(v.name, valueText(v.value), valueText(*w));
    }
    // The loop above has dealt with names found in both, so only those missing from the recording
    // are added here.
    for (const NamedValue& w : b.values)
        if (!valueOf(a, w.name)) line(w.name, "nothing", valueText(w.value));
    return s;
}

}  // namespace replay
