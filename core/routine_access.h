#pragma once

#include <cstddef>

#include "core/component.h"

namespace core {

// Component keeps the handles of its live routines; the scheduler keeps that list right.
struct RoutineAccess {
    static constexpr std::size_t kFirstRoutines = 8;
    static void add(Component& c, Routine::Handle h) {
        // Room for a few at once on the first: a component that starts routines keeps starting
        // them, and growing one slot at a time would allocate in several frames of the day.
        if (c.routines_.capacity() == 0) c.routines_.reserve(kFirstRoutines);
        c.routines_.push_back(h);
    }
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
