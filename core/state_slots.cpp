#include "core/state_slots.h"

namespace core {

void* StateSlots::findOrMake(const void* type, Maker maker) {
    std::size_t i = home(type);
    for (std::size_t n = 0; n < kTableSize && table_[i].type; ++n, i = (i + 1) % kTableSize)
        if (table_[i].type == type) return table_[i].value;
    for (const Entry& e : spilled_)
        if (e.type == type) return e.value;

    owned_.push_back(maker());
    void* value = owned_.back().get();
    if (used_ < kTableLoad) {
        while (table_[i].type)
            i = (i + 1) % kTableSize;
        table_[i] = {type, value};
        ++used_;
    } else {
        spilled_.push_back({type, value});
    }
    return value;
}

}  // namespace core
