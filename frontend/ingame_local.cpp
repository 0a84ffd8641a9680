#include "frontend/ingame_local.h"

#include "core/registry.h"
#include "frontend/language_option.h"
#include "game/stage.h"
#include "rules/stage_numbers.h"
#include "state/game_state.h"

namespace frontend {

void IngameLocal::onEnable() {
    if (state::session(engine()).stageDifficulty == rules::kEndlessStage) Onsf();
}

void IngameLocal::Onsf() {
    if (mealtime && mealtime->shown()) flag();
}

void IngameLocal::flag() {
    if (!mealtime || !mealtime->shown()) return;
    core::TextLabel* text = mealTextlocal.get();
    if (!text) return;
    if (state::session(engine()).LanguageCheck == 0) text->setText(kMealQuestion.korean);
    if (state::session(engine()).LanguageCheck == 1) text->setText(kMealQuestion.english);
}

void IngameLocal::describe(core::Registry& registry) {
    registry.add<IngameLocal>("IngameLocal")
        .field("mealTextlocal", &IngameLocal::mealTextlocal)
        .field("mealtime", &IngameLocal::mealtime)
        .method("Onsf", &IngameLocal::Onsf)
        .method("flag", &IngameLocal::flag);
}

}  // namespace frontend
