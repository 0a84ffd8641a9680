#include "lab/random_policy.h"

#include <array>
#include <cstddef>

namespace lab {

namespace {
// Chance per look at the screen (a look every tenth of a second at most) that he presses.
constexpr int kPressOneIn = 3;
}  // namespace

Press RandomPolicy::decide(const Sight& s) {
    if (random_.range(0, kPressOneIn) != 0) return {};
    std::array<Control, kControls> on{};
    std::size_t n = 0;
    for (std::size_t i = 0; i < kControls; ++i)
        if (s.controls[i]) on[n++] = static_cast<Control>(i);
    if (n == 0) return {};
    return press(on[static_cast<std::size_t>(random_.range(0, static_cast<int>(n)))]);
}

}  // namespace lab
