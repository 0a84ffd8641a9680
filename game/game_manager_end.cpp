// The end of the day: a lost day offers Retry (and in the endless mode keeps the best time), a
// cleared day shows its panel. Both run every frame until the scene is replaced.
#include <algorithm>
#include <cstdint>
#include <string>

#include "core/engine.h"
#include "core/saturating.h"
#include "game/day_buttons.h"
#include "game/ended_day.h"
#include "game/game_manager.h"
#include "game/laughter_level.h"
#include "game/stage.h"
#include "rules/stage_numbers.h"
#include "save/keys.h"
#include "services/game_services.h"
#include "state/game_state.h"
#include "state/gpgs_ids.h"

namespace game {

static_assert(save::kLossCount.size() == kLossCauses - 1, "one count per cause of a lost day");

void GameManager::loseDay() {
    if (state_ == State::Gameover) return;
    DayEndFacts facts = dayEndFacts();
    state_ = State::Gameover;
    lossFacts_ = facts;
    lossCause_ = lossCauseOf(facts);
    bookLoss();
}

DayEndFacts GameManager::dayEndFacts() const {
    state::DayState& day = state::day(engine());
    DayEndFacts f;
    f.knockUnanswered = knockRanOut();
    f.doorOpen = doorIsOpen();
    f.inRoom = visiting;
    f.visitor = character;
    f.playing = state_ == State::Playing;
    f.foodComa = day.fullSleep;
    f.stress = day.StressNum;
    f.anger = day.angryNum;
    if (const auto* laughing = engine().findFirst<LaughterLevel>())
        f.laughing = laughing->laughterLevel();
    f.fullness = day.hungryNum;
    return f;
}

void GameManager::bookLoss() {
    if (lossCause_ == LossCause::none) return;
    core::Prefs& prefs = engine().prefs();
    int before = 0;
    for (const save::IntKey& key : save::kLossCount)
        before = core::saturatingAdd(before, save::read(prefs, key));
    firstLoss_ = before == 0;
    save::increment(prefs, save::kLossCount[static_cast<std::size_t>(lossCause_) - 1]);
    save::write(prefs, save::kLastLoss, lossCauseName(lossCause_));
    engine().log().line("Lost: " + std::string(lossCauseName(lossCause_)));
}

void GameManager::gameOverBlock() {
    core::setActive(GameOverAudio, true);
    core::setActive(backgroundAudio, false);
    silenceSoundEffects();
    core::setActive(retry, true);
    if (state::session(engine()).stageDifficulty == rules::kEndlessStage && flag)
        takeEndlessScore();
    hideButtons();
    countFatherGameOver();
}

bool GameManager::still() const {
    // A lost day's frames repeat its end: still once they have shown it all and nothing of it
    // is left to do once (the endless score, the father's count, a sound).
    const state::DayState& day = state::day(engine());
    if (state_ != State::Gameover || day.yes || day.pauseBool) return false;
    if (state::session(engine()).stageDifficulty == rules::kEndlessStage && flag) return false;
    if (character == visitor::Father && flag_f) return false;
    if (!activeAs(GameOverAudio, true) || !activeAs(backgroundAudio, false) ||
        !activeAs(retry, true))
        return false;
    for (const auto& sound : soundEffectAudio)
        if (!activeAs(sound, false)) return false;
    std::size_t n = std::min(button.size(), kEndOfDayButtons);
    for (std::size_t i = 0; i < n; ++i)
        if (!activeAs(button[i], false)) return false;
    return true;
}

void GameManager::clearBlock() {
    core::setActive(clear, true);
    core::setActive(backgroundAudio, false);
    silenceSoundEffects();
    hideButtons();
    // A cleared day sends a dancing father out with his tunes; a lost one keeps the room as
    // it was when the boy was caught.
    core::setActive(FatherEvent, false);
}

void GameManager::takeEndlessScore() {
    flag = false;
    // The minutes are unbounded: a day long enough (or a script) would overflow the seconds.
    int score = core::clampToInt32(std::int64_t{state::day(engine()).timeMinute} * 60 +
                                   state::session(engine()).timeSecond);
    core::Prefs& prefs = engine().prefs();
    int best = save::read(prefs, save::kHighScore);
    engine().log().line("myScore :               " + std::to_string(score));
    engine().log().line("HighScore :               " + std::to_string(best));
    // A tie keeps the stored record as it is.
    if (best < score) save::write(prefs, save::kHighScore, score);
    best = save::read(prefs, save::kHighScore);
    // The leaderboard gets the day that just ended, credited to whoever is signed in: it keeps
    // each player's best of the day, the week and all time itself, where the device's stored
    // best belongs to no one player and to no span. Nobody signed in, nothing to credit.
    core::GameServicesClient& services = engine().services();
    if (services.isSignedIn())
        services.reportScore(score, state::gpgsIds(engine()).leaderboard_leaderboard);
    if (core::TextLabel* high = High.get()) high->setText(std::to_string(best));
    if (core::TextLabel* current = Curr.get()) current->setText(std::to_string(score));
    core::setActive(Score, true);
}

void GameManager::countFatherGameOver() {
    // Goes by who came last, not by what lost the day; once per day, since the visitor no
    // longer changes after a game over.
    if (character != visitor::Father) {
        flag_f = true;
        return;
    }
    if (!flag_f) return;
    flag_f = false;
    int lost = save::increment(engine().prefs(), save::kFatherGameOver);
    engine().log().line("Father" + std::to_string(lost));
}

void GameManager::silenceSoundEffects() {
    for (auto& sound : soundEffectAudio)
        core::setActive(sound, false);
}

void GameManager::hideButtons() {
    std::size_t n = std::min(button.size(), kEndOfDayButtons);
    for (std::size_t i = 0; i < n; ++i)
        core::setActive(button[i], false);
}

}  // namespace game
