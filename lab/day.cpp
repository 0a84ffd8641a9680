#include "lab/day.h"

#include <stdexcept>

#include "app/driver/lexer.h"
#include "app/driver/malformed.h"
#include "app/driver/names.h"
#include "app/session/session.h"
#include "core/engine.h"
#include "core/object.h"
#include "core/ref.h"
#include "game/game_manager.h"
#include "game/loss_cause.h"
#include "game/register_game.h"
#include "lab/policy.h"

namespace lab {

namespace {

// A value the game names, read the way a test script reads it; nothing when the game has no
// such value or no shown component holds it now.
class Reader {
  public:
    explicit Reader(app::Session& s) : session_(s) {
        // The day's manager is hidden with the rest of the day once the stage is cleared; the
        // one the day began with is watched to its end.
        manager_.reset(s.engine().findFirst<game::GameManager>());
        if (!manager_) throw std::runtime_error("the day's scene has no shown GameManager");
    }
    std::optional<app::ValueName> parse(const std::string& name) const {
        try {
            return app::parseValueName(app::Token{app::Token::Kind::Word, name},
                                       session_.registry());
        } catch (const app::Malformed&) {
            return std::nullopt;
        }
    }
    std::optional<core::Value> read(const app::ValueName& name) const {
        app::ValueRead r = app::readValue(name, session_.engine());
        if (!r.ok) return std::nullopt;
        return r.value;
    }
    std::optional<core::Value> read(const std::string& name) const {
        auto v = parse(name);
        return v ? read(*v) : std::nullopt;
    }
    std::optional<double> number(const std::string& name) const {
        auto v = read(name);
        if (!v) return std::nullopt;
        if (auto* d = std::get_if<double>(&*v)) return *d;
        if (auto* i = std::get_if<std::int64_t>(&*v)) return static_cast<double>(*i);
        return std::nullopt;
    }
    bool managerShown() const { return manager_ && manager_->object().shown(); }
    game::LossCause cause() const {
        return manager_ ? manager_->lossCause() : game::LossCause::none;
    }
    // The day's state; Studying once its manager is gone (a scene the day did not expect).
    game::State state() const { return manager_ ? manager_->state() : game::State::Studying; }

  private:
    app::Session& session_;
    core::Ref<game::GameManager> manager_;
};

constexpr game::State kLost = game::State::Gameover, kCleared = game::State::Clear;
constexpr double kFingerInterval = 0.1;  // a finger presses ten times a second at most

std::string labelText(core::Engine& e, const char* path) {
    core::Object* o = e.findPath(path);
    return o && o->label() ? o->label()->text : std::string();
}

void setStage(app::Session& s, int stage) {
    const core::TypeInfo* t = s.registry().type("Stage");
    const core::ClassFieldInfo* f = t ? t->classField("stageDifficulty") : nullptr;
    if (!f || !f->set(core::Value{static_cast<std::int64_t>(stage)}))
        throw std::runtime_error("this game has no class-wide Stage.stageDifficulty");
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
    app::Session session(std::move(o));
    setStage(session, plan.stage);
    core::Engine& engine = session.engine();
    engine.loadSceneNow("InGame");

    std::unique_ptr<Policy> player = makePolicy(plan.policy, plan.seed);
    if (!player) throw std::runtime_error("no kind of player is called " + plan.policy);
    Screen screen(engine);
    Reader reader(session);
    DayResult r;
    r.plan = plan;
    Sight sight;
    double lastPress = -kFingerInterval;
    int settling = -1;
    const auto capFrames = static_cast<std::int64_t>(rules.capSeconds / rules.step);
    while (true) {
        if (settling < 0) {
            const game::State st = reader.state();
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
    const game::State st = reader.state();
    r.outcome = st == kCleared ? "clear" : st == kLost ? "lost" : "timeout";
    r.managerShown = reader.managerShown();
    if (st == kLost) r.cause = std::string(game::lossCauseName(reader.cause()));
    r.clock = labelText(engine, "Canvas/HUD/ClockPanel/Time");
    if (plan.stage == 10 && st == kLost) {
        const std::string curr = labelText(engine, "Canvas/Score/Curr");
        try {
            if (!curr.empty()) r.score = std::stoll(curr);
        } catch (const std::exception&) {
        }
    }
    r.stress = reader.number("StressUI.StressNum");
    r.hunger = reader.number("Hungry.hungryNum");
    r.anger = reader.number("Angry.angryNum");
    r.laugh = reader.number("Laughing.laughingNum");
    return r;
}

}  // namespace lab
