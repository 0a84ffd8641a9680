#pragma once

#include <cstdint>
#include <string_view>

namespace core {

enum class Key : std::uint8_t { None, S, M, F11, Escape, Space, Enter, Count };

Key keyFromName(std::string_view name);  // "S", "F11", ... ; Key::None if unknown
std::string_view keyName(Key k);

}  // namespace core
