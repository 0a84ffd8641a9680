#include "core/input.h"

#include <array>

namespace core {

namespace {
constexpr std::array<std::string_view, static_cast<int>(Key::Count)> kNames{
    "None", "S", "M", "F11", "Escape", "Space", "Enter"};
}

Key keyFromName(std::string_view name) {
    for (int i = 1; i < static_cast<int>(Key::Count); ++i)
        if (kNames[i] == name) return static_cast<Key>(i);
    return Key::None;
}

std::string_view keyName(Key k) {
    auto i = static_cast<int>(k);
    return i >= 0 && i < static_cast<int>(Key::Count) ? kNames[i] : "None";
}

}  // namespace core
