#pragma once

// The one reader of the game's data files: scenes, sound recipes and music (for the sound bank
// and for the window's clip renderer alike), the services configuration, the page's saved
// tables, and every table that comes after them. Nothing else in the game parses JSON; the online
// service reads its requests with a reader of its own (server/body_reader.cpp).
//
// Reading a file:
//   JsonDocument doc = readJsonFile(path, "data/music/theme.json");   // or parseJson(text, ...)
//   A key twice in one object is refused with both lines (the library would keep the last in
//   silence). The text is checked for nesting deeper than JsonLimits::maxDepth before any tree is
//   built, so a hostile file (a 100,000-deep array) is refused with a message instead of exhausting
//   the stack. Malformed JSON and invalid UTF-8 are refused with the line and column.
//
// Reading its values, each with a place (file + path) for messages:
//   JsonFields f(doc.root(), JsonPlace(file), {"bpm", "tracks", "gain"});
//       refuses anything but an object, and any key not in the list (a typo is reported, not
//       quietly ignored);
//   f.number("gain", 1.0, 0, 4)        optional (fallback given), a number within [0, 4];
//   f.number("bpm", std::nullopt, ...) required: missing is a fault;
//   f.integer(...), f.positive(...), f.boolean(...), f.text(...), f.get("tracks") (raw, required);
//   expectNumber(j, place, lo, hi), expectList(j, place), ... check a value that is not a field.
//
// Every fault is one core::ConfigError: "FILE: PATH: FIELD: what is wrong", where PATH is the
// object path inside the file. A reader that reports many faults at once (the scene loader)
// catches each and collects its message.
//
// JsonValue is a view of one value for code that must not include the JSON library's header
// (the component registry): it answers the same questions with the same messages.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/config_error.h"

namespace core {

struct JsonLimits {
    // Lists and objects inside each other. Real scenes nest a few dozen levels.
    std::size_t maxDepth = 128;
};

// Where a value sits: its file and its path inside the file. Pointer paths ("/voices/0/freq")
// suit recipes and tables; named paths ("Canvas/Button: label: size") suit scenes, whose
// objects are known by name.
class JsonPlace {
  public:
    enum class Style { Pointer, Named };
    explicit JsonPlace(std::string file, std::string path = {}, Style style = Style::Pointer)
        : file_(std::move(file)), path_(std::move(path)), style_(style) {}

    JsonPlace operator/(std::string_view key) const;
    JsonPlace operator/(std::size_t index) const;
    const std::string& file() const { return file_; }
    const std::string& path() const { return path_; }
    // "FILE: PATH: what".
    std::string message(const std::string& what) const;
    [[noreturn]] void fail(const std::string& what) const;

  private:
    std::string file_;
    std::string path_;
    Style style_;
};

// A parsed file. The tree lives as long as the document.
class JsonDocument {
  public:
    JsonDocument();
    JsonDocument(JsonDocument&&) noexcept;
    JsonDocument& operator=(JsonDocument&&) noexcept;
    ~JsonDocument();
    const nlohmann::json& root() const { return *root_; }
    // The line a key of the outermost object stands on (0 when there is no such key), for
    // messages about its value.
    std::size_t lineOf(std::string_view topLevelKey) const;

  private:
    friend JsonDocument parseJson(const std::string&, const std::string&, JsonLimits);
    std::unique_ptr<nlohmann::json> root_;
    std::vector<std::pair<std::string, std::size_t>> topLevelLines_;
};

// `file` is the name used in messages.
JsonDocument parseJson(const std::string& text, const std::string& file, JsonLimits limits = {});
// Reads `path`; messages name `shown` (by default the path itself).
JsonDocument readJsonFile(const std::string& path, const std::string& shown = {},
                          JsonLimits limits = {});

// Text from a file made safe for a one-line message: control characters are written as
// escapes ("\n"), so a name with a line break cannot split or forge a message.
std::string printable(std::string_view text);

// "a, b, c": the known names a message lists after an unknown one.
std::string joined(const std::vector<std::string_view>& words);

// What a value is, in the words of a message ("text", "a list").
std::string jsonKindName(const nlohmann::json& j);

// One value checked against what it should be; each fails at `p` with one message.
double expectNumber(const nlohmann::json& j, const JsonPlace& p, double lo, double hi);
std::int64_t expectInteger(const nlohmann::json& j, const JsonPlace& p, std::int64_t lo,
                           std::int64_t hi);
bool expectBool(const nlohmann::json& j, const JsonPlace& p);
const std::string& expectText(const nlohmann::json& j, const JsonPlace& p);
// The number of entries.
std::size_t expectList(const nlohmann::json& j, const JsonPlace& p);
void expectObject(const nlohmann::json& j, const JsonPlace& p);

// One JSON object read field by field against the keys it may have.
class JsonFields {
  public:
    JsonFields(const nlohmann::json& object, JsonPlace place,
               const std::vector<std::string_view>& allowed);

    const JsonPlace& place() const { return place_; }
    JsonPlace at(std::string_view key) const { return place_ / key; }
    bool has(std::string_view key) const;
    // The raw value; a missing field is a fault.
    const nlohmann::json& get(std::string_view key) const;
    // The raw value, or nullptr when the field is absent.
    const nlohmann::json* find(std::string_view key) const;

    // Without a fallback the field is required.
    double number(std::string_view key, std::optional<double> fallback, double lo, double hi) const;
    // A number above 0 and at most hi.
    double positive(std::string_view key, std::optional<double> fallback, double hi) const;
    int integer(std::string_view key, std::optional<int> fallback, int lo, int hi) const;
    bool boolean(std::string_view key, std::optional<bool> fallback) const;
    std::string text(std::string_view key, std::optional<std::string> fallback) const;

  private:
    const nlohmann::json* object_;
    JsonPlace place_;
};

// A view of one value for headers that keep the JSON library out (see above). The messages
// are the same as the expect* functions'; faults are returned, not thrown, so that a caller
// can attach them to its own place.
class JsonValue {
  public:
    explicit JsonValue(const nlohmann::json& j) : j_(&j) {}

    bool isNull() const;
    bool isBool() const;
    bool isInteger() const;
    bool isNumber() const;
    bool isText() const;
    bool isList() const;
    bool isObject() const;
    std::string kindName() const;

    bool asBool() const;
    std::int64_t asInteger() const;
    double asNumber() const;
    const std::string& asText() const;
    std::size_t size() const;
    JsonValue operator[](std::size_t i) const;
    // An object's keys and values in the order of its keys; nothing for any other value.
    std::vector<std::pair<std::string, JsonValue>> members() const;

    // Nothing when the value fits; otherwise what is wrong ("expected a whole number from 0 to
    // 255, not 300").
    std::optional<std::string> checkInteger(std::int64_t lo, std::int64_t hi) const;
    std::optional<std::string> checkNumber(double lo, double hi) const;

    const nlohmann::json& raw() const { return *j_; }

  private:
    const nlohmann::json* j_;
};

}  // namespace core
