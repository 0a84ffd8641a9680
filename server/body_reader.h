#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace server {

// What a body field must hold.
enum class FieldKind { Text, Integer, Number };

struct FieldRule {
    std::string_view name;
    FieldKind kind;
    bool required = true;
    std::size_t maxLength = 0;  // Text: most bytes allowed
};

// The one reader of request bodies: a JSON object of exactly the fields the route names, each
// of its kind, no other field, no key twice, nesting at most a few levels, valid UTF-8. Any
// fault throws ApiError 400 naming the field. Fields are read after the whole body passed.
class BodyReader {
  public:
    BodyReader(std::string_view body, std::initializer_list<FieldRule> rules);

    bool has(std::string_view name) const;
    std::string text(std::string_view name) const;
    std::int64_t integer(std::string_view name) const;
    double number(std::string_view name) const;

  private:
    const nlohmann::json& at(std::string_view name) const;
    nlohmann::json body_;
};

}  // namespace server
