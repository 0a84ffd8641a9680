/*
 * Turns a Replay into text and back, one JSON value to a line: a start object, an array for each
 * input, and last an object holding the outcome. writeReplay builds the first and last lines as
 * JSON trees and prints the inputs directly; readReplay cuts the text at line ends and parses each
 * line by itself. The read helpers check kind, range and length as they go, and a failed check
 * leaves by an exception that readReplay turns into an error message. Writer and reader describe
 * the same layout separately, so a change to one needs the matching change in the other.
 */
#include "replay/format.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include <nlohmann/json.hpp>

#include "core/config_error.h"
#include "core/regular_file.h"
#include "core/strict_json.h"
#include "replay/version.h"

namespace replay {

namespace {

using nlohmann::json;

constexpr double kMaxCoordinate = 1.0e5;  // a virtual screen is 1920 × 1080
constexpr double kMaxClock = 1.0e9;
// 2^53 = 9007199254740992: up to here every whole number is also exact in a double.
constexpr std::int64_t kMaxFrame = std::int64_t{1} << 53;
// Counted in bytes, as std::string::size does, so a letter outside ASCII uses up more than one.
constexpr std::size_t kMaxShortText = 64;

// Zero-padded to the fixed width readHex64 insists on: 255 becomes "00000000000000ff". Sixteen
// digits and the terminator fill the 17 bytes exactly. As text, all 64 bits survive whatever a
// JSON tool does with large numbers.
std::string hex64(std::uint64_t v) {
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(v));
    return buf;
}

// Takes just the form hex64 writes, lower case and full width. Sixteen digits of four bits fill
// the 64 exactly, so no shift pushes a digit out: a final "ff" makes 15, then 15 << 4 | 15 = 255.
std::uint64_t readHex64(const json& j, const core::JsonPlace& p) {
    const std::string& t = core::expectText(j, p);
    if (t.size() != 16) p.fail("expected 16 hexadecimal digits");
    std::uint64_t v = 0;
    for (char c : t) {
        int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (d < 0) p.fail("expected 16 hexadecimal digits (0-9, a-f)");
        v = v << 4 | static_cast<std::uint64_t>(d);
    }
    return v;
}

// The result refers to text held elsewhere, not to a copy, so callers assign it to a string of
// their own before the line's document goes away.
const std::string& shortText(const json& j, const core::JsonPlace& p, std::size_t most) {
    const std::string& t = core::expectText(j, p);
    if (t.empty() || t.size() > most)
        p.fail("expected a text of 1 to " + std::to_string(most) + " characters");
    return t;
}

// The kind is written beside the value, as in ["Stage.stageDifficulty","int",3], so the reader
// need not guess from the number's spelling whether it was an integer or a real. readValues must
// know every tag used here.
json valueJson(const std::string& name, const FieldValue& v) {
    if (auto* b = std::get_if<bool>(&v)) return json::array({name, "bool", *b});
    if (auto* i = std::get_if<std::int64_t>(&v)) return json::array({name, "int", *i});
    if (auto* d = std::get_if<double>(&v)) return json::array({name, "real", *d});
    return json::array({name, "text", std::get<std::string>(v)});
}

// Stored entries have narrower kinds than fields: a 32-bit int, a float or text. Widening a float
// to double is exact, and the cast back in readStored returns the same float.
json storedJson(const StoredEntry& e) {
    if (auto* i = std::get_if<std::int32_t>(&e.value)) return json::array({e.key, "int", *i});
    if (auto* f = std::get_if<float>(&e.value))
        return json::array({e.key, "real", static_cast<double>(*f)});
    return json::array({e.key, "text", std::get<std::string>(e.value)});
}

json valuesJson(const std::vector<NamedValue>& values) {
    // Starts as an explicit array because a default json is null: an empty list would otherwise be
    // written as null instead of [].
    json a = json::array();
    for (const NamedValue& v : values)
        a.push_back(valueJson(v.name, v.value));
    return a;
}

// A list of at most kMaxFields triples [name, kind, value], each read by `one` from the triple
// and its place.
template <class T, class One>
std::vector<T> readTriples(const json& j, const core::JsonPlace& p, const char* shape, One one) {
    std::size_t n = core::expectList(j, p);
    // Tested before reserve, so the length a file claims never decides how much memory is set
    // aside.
    if (n > Limits::kMaxFields)
        p.fail("more than " + std::to_string(Limits::kMaxFields) + " values");
    std::vector<T> out;
    out.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        core::JsonPlace at = p / i;
        // With exactly three items assured here, `one` may index 0 to 2 without checks of its own.
        if (core::expectList(j[i], at) != 3) at.fail(std::string("expected ") + shape);
        out.push_back(one(j[i], at));
    }
    return out;
}

// Unlike shortText this lets an empty text through, since an empty value is a proper value while
// an empty name is not.
const std::string& readText(const json& x, const core::JsonPlace& at) {
    const std::string& t = core::expectText(x, at);
    if (t.size() > Limits::kMaxTextBytes) at.fail("text too long");
    return t;
}

// The kind is read first and picks both the check and the type stored in the variant. An unknown
// kind is reported at item 1, the tag, rather than at the value it leaves unreadable.
std::vector<NamedValue> readValues(const json& j, const core::JsonPlace& p) {
    return readTriples<NamedValue>(
        j, p, "[name, kind, value]", [](const json& t, const core::JsonPlace& at) {
            NamedValue v;
            v.name = shortText(t[0], at / 0, kMaxShortText);
            const std::string& kind = core::expectText(t[1], at / 1);
            const json& x = t[2];
            if (kind == "bool")
                v.value = core::expectBool(x, at / 2);
            else if (kind == "int")
                v.value = core::expectInteger(x, at / 2, std::numeric_limits<std::int64_t>::min(),
                                              std::numeric_limits<std::int64_t>::max());
            else if (kind == "real")
                v.value = core::expectNumber(x, at / 2, -std::numeric_limits<double>::max(),
                                             std::numeric_limits<double>::max());
            else if (kind == "text")
                v.value = readText(x, at / 2);
            else
                (at / 1).fail("unknown kind '" + core::printable(kind) +
                              "' (bool, int, real, text)");
            return v;
        });
}

// Ranges are checked before the casts narrow the value: 3000000000 is refused as an int instead of
// wrapping, and a real beyond float's range never reaches the conversion. There is no "bool" here,
// as StoredEntry has no such kind. Keys may have 64 * 4 = 256 bytes.
std::vector<StoredEntry> readStored(const json& j, const core::JsonPlace& p) {
    return readTriples<StoredEntry>(
        j, p, "[key, kind, value]", [](const json& t, const core::JsonPlace& at) {
            StoredEntry e;
            e.key = shortText(t[0], at / 0, kMaxShortText * 4);
            const std::string& kind = core::expectText(t[1], at / 1);
            const json& x = t[2];
            if (kind == "int")
                e.value = static_cast<std::int32_t>(
                    core::expectInteger(x, at / 2, std::numeric_limits<std::int32_t>::min(),
                                        std::numeric_limits<std::int32_t>::max()));
            else if (kind == "real")
                e.value = static_cast<float>(core::expectNumber(x, at / 2,
                                                                -std::numeric_limits<float>::max(),
                                                                std::numeric_limits<float>::max()));
            else if (kind == "text")
                e.value = readText(x, at / 2);
            else
                (at / 1).fail("unknown kind '" + core::printable(kind) + "' (int, real, text)");
            return e;
        });
}

// One input line, written without building a tree: a day has thousands of them.
void appendInput(std::string& out, const InputRecord& in) {
    // An index is at most 65535, so with its comma it needs 6 characters of the 8 allowed for each
    // level; the fixed 64 cover the step, the words and the brackets of a click or touch.
    char buf[64 + 8 * core::ObjectPath::kMaxDepth];
    const core::InputEvent& e = in.event;
    const auto step = static_cast<long long>(in.step);
    int n = 0;
    switch (e.kind) {
        case core::InputEvent::Kind::Pointer:
            // Nine significant digits give a float back exactly.
            n = std::snprintf(buf, sizeof buf, "[%lld,\"pointer\",%.9g,%.9g]\n", step,
                              static_cast<double>(e.point.x), static_cast<double>(e.point.y));
            break;
        case core::InputEvent::Kind::Click:
        case core::InputEvent::Kind::Touch: {
            // Writes the line up to the open index list. A click at step 120 on scene path 0, 4, 2
            // ends up as [120,"click","scene",[0,4,2]].
            n = std::snprintf(buf, sizeof buf, "[%lld,\"%s\",\"%s\",[", step,
                              e.kind == core::InputEvent::Kind::Click ? "click" : "touch",
                              e.target.kept ? "kept" : "scene");
            // n is both the length so far and the place the next piece goes, so each call gets
            // only the space that is left. The comma comes before every index but the first.
            for (std::size_t i = 0; i < e.target.depth && n > 0; ++i)
                n += std::snprintf(buf + n, sizeof buf - static_cast<std::size_t>(n), "%s%u",
                                   i ? "," : "", static_cast<unsigned>(e.target.index[i]));
            n += std::snprintf(buf + n, sizeof buf - static_cast<std::size_t>(n), "]]\n");
            break;
        }
        case core::InputEvent::Kind::Key: {
            // A string_view need not end in a zero byte, hence the explicit length. The name is
            // not escaped, so a key name must not contain a quote or a backslash.
            std::string_view name = core::keyName(e.key);
            n = std::snprintf(buf, sizeof buf, "[%lld,\"key\",\"%.*s\"]\n", step,
                              static_cast<int>(name.size()), name.data());
            break;
        }
    }
    // n is still 0 if no case matched, and then no line is added.
    if (n > 0) out.append(buf, static_cast<std::size_t>(n));
}

// Accepts the shapes appendInput writes. The shortest, a key, has three items, so the first check
// makes j[0] to j[2] present before they are used; the exact length depends on the kind and is
// checked in its branch.
InputRecord readInput(const json& j, const core::JsonPlace& p) {
    std::size_t n = core::expectList(j, p);
    if (n < 3) p.fail("expected [step, kind, ...]");
    InputRecord in;
    // Input steps count from 1, so a step of 0 is refused.
    in.step = core::expectInteger(j[0], p / 0, 1, Limits::kMaxSteps);
    const std::string& kind = core::expectText(j[1], p / 1);
    core::InputEvent& e = in.event;
    // Must run before a branch reads its items: indexing a const JSON array past its end is
    // undefined, not an error that could be caught.
    auto count = [&](std::size_t want, const char* shape) {
        if (n != want) p.fail(std::string("expected ") + shape);
    };
    if (kind == "pointer") {
        count(4, "[step, \"pointer\", x, y]");
        e.kind = core::InputEvent::Kind::Pointer;
        e.point.x =
            static_cast<float>(core::expectNumber(j[2], p / 2, -kMaxCoordinate, kMaxCoordinate));
        e.point.y =
            static_cast<float>(core::expectNumber(j[3], p / 3, -kMaxCoordinate, kMaxCoordinate));
    } else if (kind == "click" || kind == "touch") {
        count(4, "[step, kind, \"scene\" or \"kept\", [indices]]");
        e.kind = kind == "click" ? core::InputEvent::Kind::Click : core::InputEvent::Kind::Touch;
        const std::string& root = core::expectText(j[2], p / 2);
        if (root != "scene" && root != "kept") (p / 2).fail("expected \"scene\" or \"kept\"");
        e.target.kept = root == "kept";
        std::size_t depth = core::expectList(j[3], p / 3);
        // Checked before the depth is narrowed to 8 bits and before the loop below writes into the
        // path's index array. An empty path would name no object.
        if (depth == 0 || depth > core::ObjectPath::kMaxDepth)
            (p / 3).fail("expected 1 to " + std::to_string(core::ObjectPath::kMaxDepth) +
                         " indices");
        e.target.depth = static_cast<std::uint8_t>(depth);
        for (std::size_t i = 0; i < depth; ++i)
            e.target.index[i] =
                static_cast<std::uint16_t>(core::expectInteger(j[3][i], p / 3 / i, 0, 0xffff));
    } else if (kind == "key") {
        count(3, "[step, \"key\", name]");
        e.kind = core::InputEvent::Kind::Key;
        const std::string& name = core::expectText(j[2], p / 2);
        // keyFromName answers Key::None for a name it does not know, which is why None is refused
        // as input.
        e.key = core::keyFromName(name);
        if (e.key == core::Key::None) (p / 2).fail("unknown key '" + core::printable(name) + "'");
    } else {
        (p / 1).fail("unknown input '" + core::printable(kind) + "' (pointer, click, touch, key)");
    }
    return in;
}

// Indexed by the value of Outcome::Ending in endingName and searched for the way back in
// readOutcome. The order must follow the enum, and a new ending needs an entry here and a higher
// bound in that loop.
const char* kEndings[] = {"ended", "left", "unfinished"};

Outcome readOutcome(const json& j, const core::JsonPlace& p) {
    core::JsonFields f(j, p, {"ending", "steps", "clock", "score", "values"});
    Outcome o;
    const std::string& ending = core::expectText(f.get("ending"), f.at("ending"));
    bool known = false;
    // The position of the matching word is the enum's value: "left" is at index 1 and becomes
    // Ending(1).
    for (int i = 0; i < 3; ++i)
        if (ending == kEndings[i]) {
            o.ending = static_cast<Outcome::Ending>(i);
            known = true;
        }
    if (!known) f.at("ending").fail("expected ended, left or unfinished");
    // Zero is allowed here although inputs start at step 1: a day may end before any step has run.
    // Such a day can have no inputs, which readReplay checks once the outcome is known.
    o.steps = core::expectInteger(f.get("steps"), f.at("steps"), 0, Limits::kMaxSteps);
    o.clock = core::expectNumber(f.get("clock"), f.at("clock"), 0, kMaxClock);
    o.score = core::expectInteger(f.get("score"), f.at("score"), 0,
                                  std::numeric_limits<std::int32_t>::max());
    o.values = readValues(f.get("values"), f.at("values"));
    return o;
}

void readStart(const json& j, const core::JsonPlace& p, Replay& r) {
    core::JsonFields f(j, p,
                       {"replay", "version", "scene", "stage", "step", "language", "random",
                        "clock", "frame", "pointer", "fields", "stored"});
    // The format number is judged before the values below are read, as their meaning and ranges
    // hold for kFormat alone.
    if (core::expectInteger(f.get("replay"), f.at("replay"), 0, 1000000) != kFormat)
        f.at("replay").fail("a replay file of another format (this game reads format " +
                            std::to_string(kFormat) + ")");
    r.version = shortText(f.get("version"), f.at("version"), kMaxShortText);
    r.scene = shortText(f.get("scene"), f.at("scene"), kMaxShortText);
    if (r.scene != kDayScene)
        f.at("scene").fail("expected the day's scene " + std::string(kDayScene));
    r.stage = f.integer("stage", std::nullopt, 0, 1000);
    r.step = f.positive("step", std::nullopt, 1.0);
    r.language = shortText(f.get("language"), f.at("language"), 16);
    const json& rnd = f.get("random");
    // The length is settled before the two words are indexed; the pointer below follows the same
    // order.
    if (core::expectList(rnd, f.at("random")) != 2) f.at("random").fail("expected [state, stream]");
    r.random.state = readHex64(rnd[0], f.at("random") / 0);
    r.random.inc = readHex64(rnd[1], f.at("random") / 1);
    r.clock = core::expectNumber(f.get("clock"), f.at("clock"), 0, kMaxClock);
    r.frame = core::expectInteger(f.get("frame"), f.at("frame"), 0, kMaxFrame);
    const json& ptr = f.get("pointer");
    if (core::expectList(ptr, f.at("pointer")) != 2) f.at("pointer").fail("expected [x, y]");
    r.pointer.x = static_cast<float>(
        core::expectNumber(ptr[0], f.at("pointer") / 0, -kMaxCoordinate, kMaxCoordinate));
    r.pointer.y = static_cast<float>(
        core::expectNumber(ptr[1], f.at("pointer") / 1, -kMaxCoordinate, kMaxCoordinate));
    // Only form is checked at this point. Whether the game has a field of that name, and whether
    // it can hold the value, comes out when applyClassFields writes it.
    r.fields = readValues(f.get("fields"), f.at("fields"));
    r.stored = readStored(f.get("stored"), f.at("stored"));
}

}  // namespace

// Returns a string literal, so the caller owns nothing. The argument must be one of the named
// endings, as it is used as an index unchecked.
const char* endingName(Outcome::Ending e) {
    return kEndings[static_cast<int>(e)];
}

std::string writeReplay(const Replay& r) {
    // The default json object sorts its keys, so the line does not keep the order written here;
    // readStart finds fields by name and does not depend on it.
    json start = {{"replay", kFormat},
                  {"version", r.version},
                  {"scene", r.scene},
                  {"stage", r.stage},
                  {"step", r.step},
                  {"language", r.language},
                  {"random", json::array({hex64(r.random.state), hex64(r.random.inc)})},
                  {"clock", r.clock},
                  {"frame", r.frame},
                  {"pointer", json::array({static_cast<double>(r.pointer.x),
                                           static_cast<double>(r.pointer.y)})},
                  {"fields", valuesJson(r.fields)}};
    json stored = json::array();
    for (const StoredEntry& e : r.stored)
        stored.push_back(storedJson(e));
    start["stored"] = std::move(stored);
    // dump without an indent stays on one line and escapes line breaks inside texts, so the added
    // '\n' is the only one. The reader relies on that when it cuts the text.
    std::string out = start.dump() + '\n';
    // The 32 bytes an input are only an estimate to avoid repeated growth; longer lines still fit,
    // as the string grows when needed.
    out.reserve(out.size() + r.inputs.size() * 32 + 1024);
    for (const InputRecord& in : r.inputs)
        appendInput(out, in);
    const Outcome& o = r.outcome;
    // Wrapped in an object with a single key because inputs are arrays: that difference is how the
    // reader recognises the outcome line.
    json end = {{"outcome",
                 {{"ending", endingName(o.ending)},
                  {"steps", o.steps},
                  {"clock", o.clock},
                  {"score", o.score},
                  {"values", valuesJson(o.values)}}}};
    // The line end is required on the last line too: without it readReplay takes the file for cut
    // short.
    out += end.dump() + '\n';
    return out;
}

// Gives either a replay or an error, never both. Line rules are checked as the lines come; rules
// that need the whole text wait until after the loop.
ReadResult readReplay(std::string_view text) {
    ReadResult result;
    if (text.size() > Limits::kMaxFileBytes) {
        result.error = "the replay is " + std::to_string(text.size()) + " bytes, over the " +
                       std::to_string(Limits::kMaxFileBytes) + " a replay may have";
        return result;
    }
    // The loop would not run at all for an empty text and the complaint would be about a missing
    // outcome, so this case gets its own message.
    if (text.empty()) {
        result.error = "line 1: the replay is empty";
        return result;
    }
    Replay r;
    bool haveOutcome = false;
    std::size_t lineNo = 0;
    std::size_t at = 0;
    // Lives outside the try block so that the handlers can still name the line being read.
    std::string where;
    try {
        while (at < text.size()) {
            ++lineNo;
            where = "line " + std::to_string(lineNo);
            std::size_t end = text.find('\n', at);
            if (end == std::string_view::npos)
                throw core::ConfigError(where + ": the file ends inside a line (cut short?)");
            std::string line(text.substr(at, end - at));
            // Steps over the line end. For a text of "[]\n" the end is 2 and the next start 3,
            // equal to the size, so the closing line end does not produce an empty last line.
            at = end + 1;
            if (haveOutcome) throw core::ConfigError(where + ": nothing may follow the outcome");
            if (line.empty()) throw core::ConfigError(where + ": an empty line");
            core::JsonDocument doc = core::parseJson(line, where, core::JsonLimits{8});
            const json& j = doc.root();
            core::JsonPlace place(where);
            if (lineNo == 1) {
                readStart(j, place, r);
            } else if (j.is_object()) {
                core::JsonFields f(j, place, {"outcome"});
                r.outcome = readOutcome(f.get("outcome"), f.at("outcome"));
                haveOutcome = true;
            } else {
                if (r.inputs.size() >= Limits::kMaxInputs)
                    throw core::ConfigError(where + ": more than " +
                                            std::to_string(Limits::kMaxInputs) + " inputs");
                InputRecord in = readInput(j, place);
                // Equal steps are fine, since several inputs may fall in one step and keep their
                // order in the file. Steps 5, 5, 7 pass; 5, 7, 6 fails at the 6.
                if (!r.inputs.empty() && in.step < r.inputs.back().step)
                    throw core::ConfigError(where + ": step " + std::to_string(in.step) +
                                            " comes after step " +
                                            std::to_string(r.inputs.back().step));
                r.inputs.push_back(in);
            }
        }
        if (!haveOutcome)
            throw core::ConfigError("line " + std::to_string(lineNo + 1) +
                                    ": the file ends before its outcome (cut short?)");
        // Possible only now, as the outcome comes last. Steps never decrease, so the last input
        // has the highest one and checking it covers them all: with 100 steps, an input at 100
        // passes and one at 101 does not.
        if (!r.inputs.empty() && r.inputs.back().step > r.outcome.steps)
            throw core::ConfigError("an input at step " + std::to_string(r.inputs.back().step) +
                                    " after the day's last step " +
                                    std::to_string(r.outcome.steps));
    } catch (const core::ConfigError& e) {
        result.error = e.what();
        return result;
    } catch (const std::exception& e) {
        // Other exceptions know nothing of the replay's lines, so the last line begun is put in
        // front.
        result.error = where + ": " + e.what();
        return result;
    }
    // Handed over only after every check, so a half-read replay never reaches the caller.
    result.replay = std::move(r);
    return result;
}

ReadResult readReplayFile(const std::string& path) {
    ReadResult result;
    // A plain file of a bounded size only: a FIFO or a device given as the replay would hang or
    // feed the reader without end.
    core::FileRead read = core::readRegularFile(path, Limits::kMaxFileBytes);
    // Asked before the missing text, so that a file over the limit gets the message about its size
    // and not a general read error.
    if (read.tooLarge) {
        result.error = core::printable(path) + ": over the " +
                       std::to_string(Limits::kMaxFileBytes) + " bytes a replay may have";
        return result;
    }
    if (!read.text) {
        result.error = "cannot read " + core::printable(path) + ": " + read.error;
        return result;
    }
    result = readReplay(*read.text);
    // readReplay sees only text and can name lines but no file, so the path is added here.
    if (!result.replay) result.error = core::printable(path) + ": " + result.error;
    return result;
}

// An empty result means the replay may be played. The versions must match to the letter; readStart
// takes any version text of acceptable length, so a caller has to ask here before playing. The
// recorded version comes from the file and goes through printable before it is shown.
std::string checkVersion(const Replay& r) {
    if (r.version == gameVersion()) return {};
    return "this replay was recorded by another version of the game (" +
           core::printable(r.version) + "; this one is " + std::string(gameVersion()) +
           "): play it with that version, or update";
}

}  // namespace replay
