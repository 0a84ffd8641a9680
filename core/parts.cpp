#include "core/parts.h"

#include <cmath>

namespace core {

void Animator::declare(std::string_view name) {
    if (declared(name)) return;
    hashes_.push_back(hashName(name));
    values_.push_back(false);
    names_.emplace_back(name);
}

bool Animator::declared(std::string_view name) const {
    auto h = hashName(name);
    for (auto x : hashes_)
        if (x == h) return true;
    return false;
}

// An undeclared flag is remembered from its first write on (costs one allocation once).
void Animator::addFlag(std::uint64_t h, bool v) {
    hashes_.push_back(h);
    values_.push_back(v);
    names_.emplace_back("?");
}

const std::string& Animator::currentSprite(double time) const {
    for (auto& look : looks) {
        if (look.frames.empty() || !getBool(look.flagHash)) continue;
        auto n = static_cast<long>(look.frames.size());
        long i = static_cast<long>(std::floor(time * look.fps)) % n;
        return look.frames[static_cast<std::size_t>(i < 0 ? 0 : i)];
    }
    return idle;
}

}  // namespace core
