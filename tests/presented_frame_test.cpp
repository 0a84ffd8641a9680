// The window's stepping: a day plays the same whatever rate the display presents at.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

#include "core/fixed_step.h"
#include "core/presented_frame.h"
#include "state/game_state.h"
#include "tests/game_day_fixture.h"

namespace {

using game::GameManager;
using game::PlayingState;
using game::State;
using game_testing::Day;
using game_testing::Systems;

// Where a day stands: the gauges, the clock and the state, after the same number of game steps.
struct Standing {
    State state{};
    PlayingState activity{};
    std::string clock;
    float stress = 0, hunger = 0, anger = 0, laughing = 0;
    std::int64_t steps = 0;

    bool operator==(const Standing&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Standing& s) {
    return os << "state " << static_cast<int>(s.state) << ", activity "
              << static_cast<int>(s.activity) << ", clock " << s.clock << ", stress " << s.stress
              << ", hunger " << s.hunger << ", anger " << s.anger << ", laughing " << s.laughing
              << ", steps " << s.steps;
}

// A player who looks at the screen every 1/30 s of game time, whatever the display's rate: he
// eats the meals and the snacks, studies while anyone is at the door and answers knocks, and
// otherwise plays whatever his stress and gauges allow.
class Player {
  public:
    explicit Player(Day& day) : day_(day) {}

    void look() {
        std::int64_t step = day_.engine().frameCount();
        if (step % 2 != 0 || step == lastLook_) return;
        lastLook_ = step;
        if (day_.shown("Canvas/MealPrompt/Yes")) {
            day_.click("Canvas/MealPrompt/Yes");
            return;
        }
        if (!day_.shown("Game/GameManager")) return;
        if (day_.shown("Room/World/Snack")) day_.engine().queueTouch(day_.at("Room/World/Snack"));
        GameManager& gm = day_.gm();
        if (gm.AnsweringWait && gm.state() == State::Studying) {
            day_.click("Canvas/Buttons/Answer");
        } else if (!state::day(day_.engine()).next) {
            if (gm.state() == State::Playing) day_.click("Canvas/Buttons/Studying");
        } else if (state::day(day_.engine()).btncnt == 0) {
            day_.click(choice(gm));
        }
    }

  private:
    const char* choice(const GameManager& gm) const {
        if (state::day(day_.engine()).StressNum < 3.0f) return "Canvas/Buttons/Studying";
        if (gm.playingState() == PlayingState::PlayingComputer &&
            state::day(day_.engine()).angryNum < 6.0f)
            return "Canvas/Buttons/Computer";
        if (state::day(day_.engine()).angryNum < 1.0f) return "Canvas/Buttons/Computer";
        return "Canvas/Buttons/Drawing";
    }

    Day& day_;
    std::int64_t lastLook_ = -1;
};

Standing standing(Day& day) {
    Standing s;
    s.state = day.gm().state();
    s.activity = day.gm().playingState();
    s.clock = day.text("Canvas/HUD/ClockPanel/Time");
    s.stress = state::day(day.engine()).StressNum;
    s.hunger = state::day(day.engine()).hungryNum;
    s.anger = state::day(day.engine()).angryNum;
    if (auto* l = day.at("Game/Systems/LaughingSystem").get<systems::Laughing>())
        s.laughing = l->laughingNum;
    s.steps = day.engine().frameCount();
    return s;
}

// Presented frames of 1/hz s until the game has run `steps` steps; `fixed` false steps the game
// once per presented frame by the presented interval itself.
Standing playAt(double hz, std::int64_t steps, bool fixed = true) {
    Day day(1, 77, Systems::Running, core::FixedStep::kGameStep);
    Player player(day);
    core::FixedStep clock;
    while (day.engine().frameCount() < steps) {
        player.look();
        if (fixed)
            core::stepPresentedFrame(clock, day.engine(), 1.0 / hz);
        else
            day.engine().step(1.0 / hz);
    }
    return standing(day);
}

// A hundred seconds of game time: a whole stage-1 day with its meals, snacks, visits and the
// gauges' rises and falls, cleared at 24:00.
constexpr std::int64_t kSteps = 6000;

TEST(PresentedFrame, TheSameDayAtThirtySixtyAndOneHundredFortyFourHertz) {
    Standing at60 = playAt(60, kSteps);
    EXPECT_EQ(at60.steps, kSteps);
    EXPECT_EQ(at60.state, State::Clear) << at60;
    for (double hz : {30.0, 144.0})
        EXPECT_EQ(playAt(hz, kSteps), at60) << hz << " Hz";
}

TEST(PresentedFrame, SteppingByThePresentedIntervalIsNotTheSameDay) {
    // The day above is sensitive to the frame rate: stepped once per 1/30 s picture it is lost
    // before lunch, so the equality above is the stepping's doing.
    Standing at30 = playAt(30, kSteps / 2, false);
    EXPECT_EQ(at30.state, State::Gameover) << at30;
    EXPECT_NE(at30, playAt(60, kSteps));
}

TEST(PresentedFrame, AStallRunsAFewStepsAndForgetsTheRest) {
    Day day(1, 77, Systems::Still, core::FixedStep::kGameStep);
    core::FixedStep clock;
    struct Case {
        double seconds;
        int steps;
    } cases[] = {{1.0 / 144, 0}, {1.0 / 144, 0}, {1.0 / 144, 1}, {1.0 / 30, 2},
                 {5.0, 4},       {1.0 / 60, 1},  {0.0, 0}};
    for (const Case& c : cases) {
        std::int64_t before = day.engine().frameCount();
        EXPECT_EQ(core::stepPresentedFrame(clock, day.engine(), c.seconds), c.steps) << c.seconds;
        EXPECT_EQ(day.engine().frameCount() - before, c.steps) << c.seconds;
    }
}

}  // namespace
