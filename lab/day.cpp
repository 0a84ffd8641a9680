#include "lab/day.h"

#include <stdexcept>

#include "app/session/session.h"
#include "core/engine.h"
#include "core/object.h"
#include "game/register_game.h"
#include "lab/day_watch.h"
#include "lab/policy.h"
#include "state/game_state.h"

namespace lab {

namespace {

constexpr game::State kLost = game::State::Gameover, kCleared = game::State::Clear;
constexpr double kFingerInterval = 0.1;  // a finger presses ten times a second at most

std::string labelText(core::Engine& e, const char* path) {
    core::Object* o = e.findPath(path);
    return o && o->label() ? o->label()->text : std::string();
}

void setStage(app::Session& s, int stage) {
    state::session(s.engine()).stageDifficulty = stage;
}

}  // namespace

DayResult playDay(const DayPlan& plan, const DayRules& rules) {
    app::SessionOptions o;
    o.gameData = rules.gameData;
    o.seed = plan.seed;
    o.step = rules.step;
    o.echoLog = false;
    o.registerTypes = game::registerGame;
    o.soundBank = rules.sounds;
    o.scenes = rules.scenes;
    o.recordPath = rules.recordPath;
    app::Session session(std::move(o));
    setStage(session, plan.stage);
    core::Engine& engine = session.engine();
    engine.loadSceneNow("InGame");

    std::unique_ptr<Policy> player = makePolicy(plan.policy, plan.seed);
    if (!player) throw std::runtime_error("no kind of player is called " + plan.policy);
    Screen screen(engine);
    DayWatch watch(session);
    DayResult r;
    r.plan = plan;
    Sight sight;
    double lastPress = -kFingerInterval;
    int settling = -1;
    const auto capFrames = static_cast<std::int64_t>(rules.capSeconds / rules.step);
    while (true) {
        if (settling < 0) {
            const game::State st = watch.state();
            if (st == kLost || st == kCleared)
                settling = kSettleFrames;
            else if (r.frames >= capFrames)
                break;
        }
        if (settling == 0) break;
        if (settling > 0) {
            --settling;
        } else if (engine.preciseTime() - lastPress >= kFingerInterval - 1e-9) {
            screen.look(sight);
            const Press p = player->decide(sight);
            if (p.any && sight.canPress(p.control)) {
                core::Object& target = screen.control(p.control);
                if (target.button())
                    engine.queueClick(target);
                else
                    engine.queueTouch(target);
                lastPress = engine.preciseTime();
                if (rules.keepInputs) r.inputs.push_back({r.frames, p.control});
            }
        }
        session.step();
        ++r.frames;
    }
    const game::State st = watch.state();
    r.outcome = st == kCleared ? "clear" : st == kLost ? "lost" : "timeout";
    r.managerShown = watch.managerShown();
    if (st == kLost) r.cause = std::string(game::lossCauseName(watch.cause()));
    r.clock = labelText(engine, "Canvas/HUD/ClockPanel/Time");
    if (plan.stage == 10 && st == kLost) {
        const std::string curr = labelText(engine, "Canvas/Score/Curr");
        try {
            if (!curr.empty()) r.score = std::stoll(curr);
        } catch (const std::exception&) {
        }
    }
    r.stress = watch.number("StressUI.StressNum");
    r.hunger = watch.number("Hungry.hungryNum");
    r.anger = watch.number("Angry.angryNum");
    r.laugh = watch.number("Laughing.laughingNum");
    return r;
}

}  // namespace lab
