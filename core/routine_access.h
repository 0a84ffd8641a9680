#pragma once

#include <cstddef>

#include "core/component.h"

namespace core {

// Component keeps the handles of its live routines; the scheduler keeps that list right.
struct RoutineAccess {
    static void add(Component& c, Routine::Handle h) { c.routines_.push_back(h); }
    static void remove(Component& c, Routine::Handle h) {
        auto& v = c.routines_;
        for (std::size_t i = 0; i < v.size(); ++i)
            if (v[i] == h) {
                v.erase(v.begin() + static_cast<std::ptrdiff_t>(i));
                return;
            }
    }
};

}  // namespace core
