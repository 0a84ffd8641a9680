#include "frontend/ingame_local.h"

#include "core/registry.h"
#include "frontend/language_option.h"
#include "game/stage.h"
#include "game/stage_numbers.h"

namespace frontend {

void IngameLocal::onEnable() {
    if (game::Stage::stageDifficulty == game::kEndlessStage) Onsf();
}

void IngameLocal::Onsf() {
    if (mealtime && mealtime->shown()) flag();
}

void IngameLocal::flag() {
    if (!mealtime || !mealtime->shown()) return;
    core::TextLabel* text = mealTextlocal.get();
    if (!text) return;
    if (LanguageOption::LanguageCheck == 0) text->setText(kMealQuestion.korean);
    if (LanguageOption::LanguageCheck == 1) text->setText(kMealQuestion.english);
}

void IngameLocal::describe(core::Registry& registry) {
    registry.add<IngameLocal>("IngameLocal")
        .field("mealTextlocal", &IngameLocal::mealTextlocal)
        .field("mealtime", &IngameLocal::mealtime)
        .method("Onsf", &IngameLocal::Onsf)
        .method("flag", &IngameLocal::flag);
}

}  // namespace frontend
