#pragma once

// A player of test days that makes mistakes: it reacts late or not at all, now and then picks
// up the phone or the computer, and presses buttons with the pointer about half the time, so
// recorded days end every way a day can and go through every input path.
#include "core/engine.h"
#include "core/random.h"
#include "game/game_manager.h"
#include "state/game_state.h"

namespace replay_days {

class DayPlayer {
  public:
    DayPlayer(core::Engine& e, std::uint64_t seed) : engine_(e), chance_(seed ^ 0x5eedb07ull) {
        engine_.visitAll([&](core::Object& o) {
            if (!gm_) gm_ = o.get<game::GameManager>();
            return !gm_;
        });
        auto at = [&](const char* path) { return e.findPath(path); };
        study_ = at("Canvas/Buttons/Studying");
        draw_ = at("Canvas/Buttons/Drawing");
        answer_ = at("Canvas/Buttons/Answer");
        phone_ = at("Canvas/Buttons/Phone");
        computer_ = at("Canvas/Buttons/Computer");
        yes_ = at("Canvas/MealPrompt/Yes");
        no_ = at("Canvas/MealPrompt/No");
        snack_ = at("Room/World/Snack");
        father_ = at("Room/FatherDance");
        mosquito_ = at("Room/World/Mosquito");
        // How quick this player is: from nearly every frame to one reaction in twenty.
        quickness_ = chance_.range(0.05f, 0.9f);
    }

    // Queues this frame's input.
    void beforeFrame() {
        if (!gm_) return;
        if (yes_ && yes_->shown()) {
            if (react()) press(chance_.range(0, 4) == 0 ? *no_ : *yes_);
            return;
        }
        game::State s = gm_->state();
        if (gm_->AnsweringWait && s == game::State::Studying) {
            if (react()) press(*answer_);
        } else if (!state::day(engine_).next && s == game::State::Playing) {
            if (react()) press(*study_);
        } else if (state::day(engine_).next && react() && chance_.range(0, 40) == 0) {
            core::Object* pick[] = {draw_, phone_, computer_};
            press(*pick[chance_.range(0, 3)]);
        }
        if (snack_ && snack_->shown() && react()) touch(*snack_);
        if (father_ && father_->shown() && react()) touch(*father_);
        if (mosquito_ && mosquito_->shown() && react()) touch(*mosquito_);
    }

  private:
    bool react() { return chance_.range(0.0f, 1.0f) < quickness_; }
    // A button: by the pointer at its middle, or by the button itself.
    void press(core::Object& o) {
        if (!o.shown()) return;
        if (chance_.range(0, 2) == 0) {
            core::Rect r = o.screenRect();
            engine_.pointerAt({r.x + r.w * 0.5f, r.y + r.h * 0.5f});
        } else {
            engine_.queueClick(o);
        }
    }
    void touch(core::Object& o) {
        if (o.shown()) engine_.queueTouch(o);
    }

    core::Engine& engine_;
    core::Random chance_;
    float quickness_ = 0.1f;
    game::GameManager* gm_ = nullptr;
    core::Object *study_, *draw_, *answer_, *phone_, *computer_, *yes_, *no_, *snack_, *father_,
        *mosquito_;
};

}  // namespace replay_days
