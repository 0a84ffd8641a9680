#include "save/keys.h"

#include <limits>
#include <stdexcept>

namespace save {

TextKey stageClear(int n) {
    if (n < 1 || n > static_cast<int>(kStageClear.size()))
        throw std::out_of_range("save::stageClear: no stage " + std::to_string(n));
    return kStageClear[static_cast<std::size_t>(n - 1)];
}

std::int32_t read(const core::Prefs& prefs, IntKey key) {
    return prefs.getInt(key.name, key.absent);
}

float read(const core::Prefs& prefs, RealKey key) {
    return prefs.getFloat(key.name, key.absent);
}

std::string read(const core::Prefs& prefs, TextKey key) {
    return prefs.getString(key.name, key.absent);
}

void write(core::Prefs& prefs, IntKey key, std::int32_t v) {
    prefs.setInt(key.name, v);
}

void write(core::Prefs& prefs, RealKey key, float v) {
    prefs.setFloat(key.name, v);
}

void write(core::Prefs& prefs, TextKey key, std::string_view v) {
    prefs.setString(key.name, v);
}

std::int32_t increment(core::Prefs& prefs, IntKey key) {
    const std::int32_t old = read(prefs, key);
    const std::int32_t next = old == std::numeric_limits<std::int32_t>::max() ? old : old + 1;
    write(prefs, key, next);
    return next;
}

float addTo(core::Prefs& prefs, RealKey key, float amount) {
    const float next = read(prefs, key) + amount;
    write(prefs, key, next);
    return next;
}

}  // namespace save
