#include "server/body_reader.h"

#include <cmath>
#include <set>

#include "server/api_error.h"

namespace server {

namespace {

// An object whose fields hold objects holding objects is already more than any route takes.
constexpr std::size_t kDeepest = 4;

using nlohmann::json;

[[noreturn]] void refuse(const std::string& message, std::string_view field = {}) {
    throw ApiError(400, message, std::string(field));
}

json parseStrictly(std::string_view body) {
    std::vector<std::set<std::string>> keys;  // one set per open object
    std::string repeated;
    std::size_t deepest = 0;
    auto watch = [&](int depth, json::parse_event_t event, json& parsed) {
        deepest = std::max(deepest, static_cast<std::size_t>(depth));
        if (deepest > kDeepest) refuse("the body is nested too deeply");
        if (event == json::parse_event_t::object_start) keys.emplace_back();
        if (event == json::parse_event_t::object_end && !keys.empty()) keys.pop_back();
        if (event == json::parse_event_t::key && !keys.empty()) {
            if (!keys.back().insert(parsed.get<std::string>()).second) {
                refuse("a field is given twice", parsed.get<std::string>());
            }
        }
        return true;
    };
    try {
        return json::parse(body.begin(), body.end(), watch);
    } catch (const json::parse_error&) {
        refuse("the body is not valid JSON (UTF-8)");
    }
}

const char* kindName(FieldKind kind) {
    switch (kind) {
        case FieldKind::Text:
            return "a string";
        case FieldKind::Integer:
            return "an integer";
        case FieldKind::Number:
            return "a number";
    }
    return "";
}

bool holds(const json& value, FieldKind kind) {
    switch (kind) {
        case FieldKind::Text:
            return value.is_string();
        case FieldKind::Integer:
            return value.is_number_integer();
        case FieldKind::Number:
            return value.is_number();
    }
    return false;
}

}  // namespace

BodyReader::BodyReader(std::string_view body, std::initializer_list<FieldRule> rules)
    : body_(parseStrictly(body)) {
    if (!body_.is_object()) refuse("the body must be a JSON object");
    for (const auto& [key, value] : body_.items()) {
        const FieldRule* rule = nullptr;
        for (const FieldRule& r : rules) {
            if (r.name == key) rule = &r;
        }
        if (!rule) refuse("unknown field", key);
        if (!holds(value, rule->kind)) {
            refuse(std::string("must be ") + kindName(rule->kind), key);
        }
        // Integers above the signed 64-bit range arrive as unsigned: refused, not wrapped.
        if (rule->kind == FieldKind::Integer && value.is_number_unsigned() &&
            value.get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX)) {
            refuse("is out of range", key);
        }
        if (rule->kind == FieldKind::Number && !std::isfinite(value.get<double>())) {
            refuse("must be a finite number", key);
        }
        if (rule->kind == FieldKind::Text && rule->maxLength &&
            value.get_ref<const std::string&>().size() > rule->maxLength) {
            refuse("is too long", key);
        }
    }
    for (const FieldRule& r : rules) {
        if (r.required && !body_.contains(r.name)) refuse("is required", r.name);
    }
}

bool BodyReader::has(std::string_view name) const {
    return body_.contains(name);
}

const json& BodyReader::at(std::string_view name) const {
    auto it = body_.find(name);
    if (it == body_.end()) refuse("is required", name);
    return *it;
}

std::string BodyReader::text(std::string_view name) const {
    return at(name).get<std::string>();
}

std::int64_t BodyReader::integer(std::string_view name) const {
    return at(name).get<std::int64_t>();
}

double BodyReader::number(std::string_view name) const {
    return at(name).get<double>();
}

}  // namespace server
