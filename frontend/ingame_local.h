#pragma once

#include "core/component.h"
#include "core/object.h"
#include "frontend/language_rule.h"

namespace core {
class Registry;
}

namespace frontend {

// The meal prompt's question; the day clock asks it, this label holder re-asks it on show.
inline constexpr LocalText kMealQuestion{"식사 시간이다! 밥을 먹을까?",
                                         "Meal Time! Should I join?"};

// The meal prompt's question. Unlike every other label it follows the class-wide flag alone,
// so in the endless mode a player who chose English on a Korean device still reads this one in
// Korean. It asks each time the prompt shows, in the endless mode only: in a story stage the
// clock has asked already, by the language rule, and its question stands.
class IngameLocal : public core::Component {
  public:
    void onEnable() override;
    void Onsf();
    void flag();
    static void describe(core::Registry& registry);

    core::PartRef<core::TextLabel> mealTextlocal;
    core::ObjectRef mealtime;
};

}  // namespace frontend
