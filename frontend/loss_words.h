#pragma once

#include <string>

#include "frontend/language_rule.h"
#include "game/loss_cause.h"
#include "game/states.h"

namespace frontend {

// What the game-over panel says about a lost day: what happened, what to do next time, and
// which page of the tutorial explains it (1 to 9; 0 and no pointer for none).
struct LossWords {
    std::string korean, english;                // the cause
    std::string hintKorean, hintEnglish;        // the hint
    std::string pointerKorean, pointerEnglish;  // where the tutorial explains it
    int tutorialPage = 0;

    LocalText cause() const { return {korean, english}; }
    LocalText hint() const { return {hintKorean, hintEnglish}; }
    LocalText pointer() const { return {pointerKorean, pointerEnglish}; }
};

// Caught: by `facts.visitor` doing `activity`; the hint follows where the visitor was.
LossWords lossWords(game::LossCause cause, const game::DayEndFacts& facts,
                    game::PlayingState activity);

}  // namespace frontend
