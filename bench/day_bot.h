#pragma once

// The benchmarks' player of a game day, headless or in the window.
#include "core/engine.h"
#include "game/game_manager.h"
#include "state/game_state.h"

namespace bench_day {

// A careful player, as a tester would play: draws between visits, studies the moment anyone
// comes, answers each knock once studying, joins every meal, eats every snack and pushes his
// father out. Everything it needs is looked up once per day, never in a frame.
class Bot {
  public:
    explicit Bot(core::Engine& e) : engine_(e) {
        gm_ = findGameManager();
        manager_ = e.findPath("Game/GameManager");
        clock_ = e.findPath("Game/Clock");
        study_ = e.findPath("Canvas/Buttons/Studying");
        draw_ = e.findPath("Canvas/Buttons/Drawing");
        answer_ = e.findPath("Canvas/Buttons/Answer");
        yes_ = e.findPath("Canvas/MealPrompt/Yes");
        snack_ = e.findPath("Room/World/Snack");
        father_ = e.findPath("Room/FatherDance");
    }

    // True while the day goes on.
    bool beforeFrame() {
        if (!clock_->shown() || gm_->state() == game::State::Gameover) return false;
        if (yes_->shown()) {
            engine_.queueClick(*yes_);
        } else if (manager_->shown()) {
            if (!state::day(engine_).next && gm_->state() == game::State::Playing)
                engine_.queueClick(*study_);
            else if (gm_->AnsweringWait && gm_->state() == game::State::Studying)
                engine_.queueClick(*answer_);
            else if (state::day(engine_).next &&
                     gm_->playingState() != game::PlayingState::Drawing &&
                     state::day(engine_).btncnt == 0)
                engine_.queueClick(*draw_);
        }
        if (snack_->shown()) engine_.queueTouch(*snack_);
        if (father_->shown()) engine_.queueTouch(*father_);
        return true;
    }
    bool cleared() const { return gm_->state() == game::State::Clear; }

  private:
    game::GameManager* findGameManager() {
        game::GameManager* found = nullptr;
        engine_.visitAll([&](core::Object& o) {
            if (!found) found = o.get<game::GameManager>();
            return !found;
        });
        return found;
    }

    core::Engine& engine_;
    game::GameManager* gm_ = nullptr;
    core::Object *manager_, *clock_, *study_, *draw_, *answer_, *yes_, *snack_, *father_;
};

}  // namespace bench_day
