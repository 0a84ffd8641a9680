#include "frontend/game_over_local.h"

#include "core/engine.h"
#include "core/registry.h"
#include "frontend/language_rule.h"
#include "frontend/loss_words.h"
#include "game/game_manager.h"

namespace frontend {

void GameOverLocal::fill() {
    auto* gm = game::GameManager::instance(engine());
    if (!gm) return;
    LossWords words = lossWords(gm->lossCause(), gm->lossFacts(), gm->playingState());
    auto language = byRule(engine());
    frontend::fill(cause.get(), language, words.cause());
    frontend::fill(hint.get(), language, words.hint());
    bool point = gm->firstLoss() && words.tutorialPage > 0;
    if (tutorial) {
        tutorial.object()->setActive(point);
        if (point) frontend::fill(tutorial.get(), language, words.pointer());
    }
}

void GameOverLocal::describe(core::Registry& registry) {
    registry.add<GameOverLocal>("GameOverLocal")
        .field("cause", &GameOverLocal::cause)
        .field("hint", &GameOverLocal::hint)
        .field("tutorial", &GameOverLocal::tutorial);
}

}  // namespace frontend
