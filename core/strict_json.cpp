#include "core/strict_json.h"

#include "core/regular_file.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>

#include <nlohmann/json.hpp>

namespace core {

using nlohmann::json;

namespace {

std::string num(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

std::string lineAndColumn(const std::string& text, std::size_t offset) {
    std::size_t line = 1, col = 1;
    for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            col = 1;
        } else {
            ++col;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(col);
}

// The library's own parser and the trees it builds recurse once per level, so depth is
// counted on the raw text first. Brackets inside strings do not count.
void checkDepth(const std::string& text, const std::string& file, std::size_t maxDepth) {
    std::size_t depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > maxDepth)
                throw ConfigError(file + ": " + lineAndColumn(text, i) + ": nested deeper than " +
                                  std::to_string(maxDepth) + " levels");
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
}

// Walks text that has parsed as JSON: every object's keys must differ (compared as decoded
// text). Returns the keys of the outermost object with their lines.
std::vector<std::pair<std::string, std::size_t>> checkKeys(const std::string& text,
                                                           const std::string& file) {
    struct Frame {
        bool object;
        bool expectingKey;
        std::map<std::string, std::size_t> keys;  // key -> line
    };
    std::vector<Frame> stack;
    std::vector<std::pair<std::string, std::size_t>> top;
    std::size_t line = 1;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\n') {
            ++line;
        } else if (c == '"') {
            const std::size_t start = i;
            for (++i; i < text.size() && text[i] != '"'; ++i)
                if (text[i] == '\\') ++i;
            if (stack.empty() || !stack.back().object || !stack.back().expectingKey) continue;
            std::string key = text.substr(start + 1, i - start - 1);
            // Escapes name the same key in other words ("\u0061" is "a").
            if (key.find('\\') != std::string::npos)
                key = json::parse(text.substr(start, i - start + 1)).get<std::string>();
            Frame& f = stack.back();
            f.expectingKey = false;
            auto [at, fresh] = f.keys.emplace(key, line);
            if (!fresh)
                throw ConfigError(file + ": " + lineAndColumn(text, start) + ": the key \"" +
                                  printable(key) +
                                  "\" appears twice in one object (first on line " +
                                  std::to_string(at->second) + ")");
            if (stack.size() == 1) top.emplace_back(std::move(key), line);
        } else if (c == '{' || c == '[') {
            stack.push_back({c == '{', c == '{', {}});
        } else if (c == '}' || c == ']') {
            if (!stack.empty()) stack.pop_back();
        } else if (c == ',' && !stack.empty() && stack.back().object) {
            stack.back().expectingKey = true;
        }
    }
    return top;
}

std::string withoutTag(std::string detail) {
    if (auto tag = detail.find("] "); tag != std::string::npos) detail.erase(0, tag + 2);
    // The place is given in our own words in front.
    if (detail.rfind("parse error at line", 0) == 0)
        if (auto colon = detail.find(": "); colon != std::string::npos) detail.erase(0, colon + 2);
    return detail;
}

std::optional<std::string> integerFault(const json& j, std::int64_t lo, std::int64_t hi) {
    std::string range = " from " + std::to_string(lo) + " to " + std::to_string(hi);
    if (!j.is_number_integer())
        return "expected a whole number" + range + ", not " + jsonKindName(j);
    bool fits;
    if (j.is_number_unsigned()) {
        // Non-negative numbers arrive unsigned and may exceed every signed value.
        auto v = j.get<std::uint64_t>();
        fits = hi >= 0 && v <= static_cast<std::uint64_t>(hi) &&
               (lo <= 0 || v >= static_cast<std::uint64_t>(lo));
    } else {
        auto v = j.get<std::int64_t>();
        fits = v >= lo && v <= hi;
    }
    if (!fits) return "expected a whole number" + range + ", not " + j.dump();
    return std::nullopt;
}

std::optional<std::string> numberFault(const json& j, double lo, double hi) {
    if (!j.is_number()) return "expected a number, not " + jsonKindName(j);
    double v = j.get<double>();
    if (!(v >= lo && v <= hi))
        return "expected a number from " + num(lo) + " to " + num(hi) + ", not " + num(v);
    return std::nullopt;
}

}  // namespace

// ---- places ------------------------------------------------------------------------------

JsonPlace JsonPlace::operator/(std::string_view key) const {
    JsonPlace p = *this;
    if (style_ == Style::Named) {
        if (!p.path_.empty()) p.path_ += ": ";
        p.path_ += key;
        return p;
    }
    p.path_ += '/';
    for (char c : key) {
        if (c == '~')
            p.path_ += "~0";
        else if (c == '/')
            p.path_ += "~1";
        else
            p.path_ += c;
    }
    return p;
}

JsonPlace JsonPlace::operator/(std::size_t index) const {
    JsonPlace p = *this;
    if (style_ == Style::Named)
        p.path_ += "[" + std::to_string(index) + "]";
    else
        p.path_ += '/' + std::to_string(index);
    return p;
}

std::string JsonPlace::message(const std::string& what) const {
    return printable(file_ + ": " + (path_.empty() ? std::string() : path_ + ": ") + what);
}

std::string joined(const std::vector<std::string_view>& words) {
    std::string out;
    for (std::string_view w : words) {
        if (!out.empty()) out += ", ";
        out += w;
    }
    return out;
}

std::string printable(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        auto u = static_cast<unsigned char>(c);
        if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (u < 0x20 || u == 0x7f) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", u);
            out += buf;
        } else {
            out += c;
        }
    }
    return out;
}

void JsonPlace::fail(const std::string& what) const {
    throw ConfigError(message(what));
}

// ---- documents ---------------------------------------------------------------------------

JsonDocument::JsonDocument() : root_(std::make_unique<json>()) {}
JsonDocument::JsonDocument(JsonDocument&&) noexcept = default;
JsonDocument& JsonDocument::operator=(JsonDocument&&) noexcept = default;
JsonDocument::~JsonDocument() = default;

JsonDocument parseJson(const std::string& text, const std::string& file, JsonLimits limits) {
    checkDepth(text, file, limits.maxDepth);
    JsonDocument doc;
    try {
        *doc.root_ = json::parse(text);
    } catch (const json::parse_error& e) {
        throw ConfigError(file + ": " + lineAndColumn(text, e.byte > 0 ? e.byte - 1 : 0) +
                          ": invalid JSON: " + withoutTag(e.what()));
    } catch (const json::exception& e) {
        // A number beyond any real ("1e999"): the library names the number, not its place, so
        // the place is where that number first stands.
        std::string detail = withoutTag(e.what());
        std::size_t at = 0;
        if (auto q = detail.find('\''); q != std::string::npos)
            if (auto end = detail.find('\'', q + 1); end != std::string::npos)
                at = std::min(text.find(detail.substr(q + 1, end - q - 1)), text.size());
        throw ConfigError(file + ": " + lineAndColumn(text, at) +
                          ": invalid JSON: " + printable(detail));
    }
    doc.topLevelLines_ = checkKeys(text, file);
    return doc;
}

std::size_t JsonDocument::lineOf(std::string_view topLevelKey) const {
    for (const auto& [key, line] : topLevelLines_)
        if (key == topLevelKey) return line;
    return 0;
}

JsonDocument readJsonFile(const std::string& path, const std::string& shown, JsonLimits limits) {
    const std::string& name = shown.empty() ? path : shown;
    FileRead read = readRegularFile(path, kDataFileLimit);
    if (!read.text)
        throw ConfigError(name + ": " + (read.missing ? "cannot open the file" : read.error));
    return parseJson(*read.text, name, limits);
}

// ---- single values -----------------------------------------------------------------------

std::string jsonKindName(const json& j) {
    switch (j.type()) {
        case json::value_t::null:
            return "null";
        case json::value_t::boolean:
            return "true/false";
        case json::value_t::string:
            return "text";
        case json::value_t::array:
            return "a list";
        case json::value_t::object:
            return "an object";
        case json::value_t::number_float:
            return "a number";
        case json::value_t::number_integer:
        case json::value_t::number_unsigned:
            return "a whole number";
        default:
            return "a value of no known kind";
    }
}

double expectNumber(const json& j, const JsonPlace& p, double lo, double hi) {
    if (auto fault = numberFault(j, lo, hi)) p.fail(*fault);
    return j.get<double>();
}

std::int64_t expectInteger(const json& j, const JsonPlace& p, std::int64_t lo, std::int64_t hi) {
    if (auto fault = integerFault(j, lo, hi)) p.fail(*fault);
    return j.get<std::int64_t>();
}

bool expectBool(const json& j, const JsonPlace& p) {
    if (!j.is_boolean()) p.fail("expected true or false, not " + jsonKindName(j));
    return j.get<bool>();
}

const std::string& expectText(const json& j, const JsonPlace& p) {
    if (!j.is_string()) p.fail("expected text, not " + jsonKindName(j));
    return j.get_ref<const std::string&>();
}

std::size_t expectList(const json& j, const JsonPlace& p) {
    if (!j.is_array()) p.fail("expected a list, not " + jsonKindName(j));
    return j.size();
}

void expectObject(const json& j, const JsonPlace& p) {
    if (!j.is_object()) p.fail("expected an object, not " + jsonKindName(j));
}

// ---- fields ------------------------------------------------------------------------------

JsonFields::JsonFields(const json& object, JsonPlace place,
                       const std::vector<std::string_view>& allowed)
    : object_(&object), place_(std::move(place)) {
    expectObject(object, place_);
    for (const auto& item : object.items()) {
        bool known = false;
        for (std::string_view a : allowed)
            known = known || a == item.key();
        if (!known) at(item.key()).fail("unknown field (known: " + joined(allowed) + ")");
    }
}

bool JsonFields::has(std::string_view key) const {
    return find(key) != nullptr;
}

const json* JsonFields::find(std::string_view key) const {
    auto it = object_->find(key);
    return it == object_->end() ? nullptr : &*it;
}

const json& JsonFields::get(std::string_view key) const {
    const json* j = find(key);
    if (!j) at(key).fail("missing");
    return *j;
}

double JsonFields::number(std::string_view key, std::optional<double> fallback, double lo,
                          double hi) const {
    const json* j = find(key);
    if (!j && fallback) return *fallback;
    return expectNumber(get(key), at(key), lo, hi);
}

double JsonFields::positive(std::string_view key, std::optional<double> fallback, double hi) const {
    const json* j = find(key);
    if (!j && fallback) return *fallback;
    const json& v = get(key);
    if (!v.is_number()) at(key).fail("expected a number, not " + jsonKindName(v));
    double d = v.get<double>();
    if (!(d > 0 && d <= hi))
        at(key).fail("expected a number above 0 and at most " + num(hi) + ", not " + num(d));
    return d;
}

int JsonFields::integer(std::string_view key, std::optional<int> fallback, int lo, int hi) const {
    const json* j = find(key);
    if (!j && fallback) return *fallback;
    return static_cast<int>(expectInteger(get(key), at(key), lo, hi));
}

bool JsonFields::boolean(std::string_view key, std::optional<bool> fallback) const {
    const json* j = find(key);
    if (!j && fallback) return *fallback;
    return expectBool(get(key), at(key));
}

std::string JsonFields::text(std::string_view key, std::optional<std::string> fallback) const {
    const json* j = find(key);
    if (!j && fallback) return *fallback;
    return expectText(get(key), at(key));
}

// ---- views -------------------------------------------------------------------------------

bool JsonValue::isNull() const {
    return j_->is_null();
}
bool JsonValue::isBool() const {
    return j_->is_boolean();
}
bool JsonValue::isInteger() const {
    return j_->is_number_integer();
}
bool JsonValue::isNumber() const {
    return j_->is_number();
}
bool JsonValue::isText() const {
    return j_->is_string();
}
bool JsonValue::isList() const {
    return j_->is_array();
}
bool JsonValue::isObject() const {
    return j_->is_object();
}
std::string JsonValue::kindName() const {
    return jsonKindName(*j_);
}
bool JsonValue::asBool() const {
    return j_->get<bool>();
}
std::int64_t JsonValue::asInteger() const {
    return j_->get<std::int64_t>();
}
double JsonValue::asNumber() const {
    return j_->get<double>();
}
const std::string& JsonValue::asText() const {
    return j_->get_ref<const std::string&>();
}
std::size_t JsonValue::size() const {
    return j_->is_array() ? j_->size() : 0;
}
JsonValue JsonValue::operator[](std::size_t i) const {
    return JsonValue((*j_)[i]);
}
std::vector<std::pair<std::string, JsonValue>> JsonValue::members() const {
    std::vector<std::pair<std::string, JsonValue>> out;
    if (!j_->is_object()) return out;
    out.reserve(j_->size());
    for (auto it = j_->begin(); it != j_->end(); ++it)
        out.emplace_back(it.key(), JsonValue(it.value()));
    return out;
}
std::optional<std::string> JsonValue::checkInteger(std::int64_t lo, std::int64_t hi) const {
    return integerFault(*j_, lo, hi);
}
std::optional<std::string> JsonValue::checkNumber(double lo, double hi) const {
    return numberFault(*j_, lo, hi);
}

}  // namespace core
