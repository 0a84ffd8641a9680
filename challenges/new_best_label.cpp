/*
 * Turns the service's latest answer for the leaderboard into a short text in the player's
 * language, asking afresh at each call of wanted() and keeping nothing itself.
 */
#include "challenges/new_best_label.h"

#include "challenges/language.h"
#include "core/engine.h"
#include "core/registry.h"
#include "services/game_services.h"
#include "state/gpgs_ids.h"

namespace challenges {

std::string NewBestLabel::wanted() const {
    const auto answer =
        engine().services().lastNewBest(state::gpgsIds(engine()).leaderboard_leaderboard);
    const bool english = languagePick(engine()).english;
    // The widest span that the score beat is the news.
    if (!answer) return "";
    // The order decides: a score that is best of all time and of the week shows only the first
    // text.
    if (answer->allTime) return english ? "New best of all time!" : "역대 최고 기록!";
    if (answer->week) return english ? "New best this week!" : "이번 주 최고 기록!";
    if (answer->today) return english ? "New best today!" : "오늘의 최고 기록!";
    return "";
}

void NewBestLabel::describe(core::Registry& registry) {
    registry.add<NewBestLabel>("NewBestLabel").field("label", labelField<NewBestLabel>());
}

}  // namespace challenges
