#include "challenges/new_best_label.h"

#include "challenges/language.h"
#include "core/engine.h"
#include "core/registry.h"
#include "services/game_services.h"
#include "state/gpgs_ids.h"

namespace challenges {

void NewBestLabel::update() {
    core::TextLabel* l = label.get();
    if (!l) return;
    const auto answer =
        engine().services().lastNewBest(state::gpgsIds(engine()).leaderboard_leaderboard);
    const bool english = languagePick(engine()).english;
    // The widest span that the score beat is the news.
    if (!answer)
        l->setText("");
    else if (answer->allTime)
        l->setText(english ? "New best of all time!" : "역대 최고 기록!");
    else if (answer->week)
        l->setText(english ? "New best this week!" : "이번 주 최고 기록!");
    else if (answer->today)
        l->setText(english ? "New best today!" : "오늘의 최고 기록!");
    else
        l->setText("");
}

void NewBestLabel::describe(core::Registry& registry) {
    registry.add<NewBestLabel>("NewBestLabel").field("label", &NewBestLabel::label);
}

}  // namespace challenges
