#include "replay/recorder.h"

#include "core/prefs.h"
#include "core/registry.h"
#include "game/game_manager.h"
#include "replay/day_state.h"
#include "replay/version.h"

namespace replay {

namespace {
// Inputs of a long day before the buffer would grow: a player taps a few times a second.
constexpr std::size_t kReservedInputs = 1u << 15;
}  // namespace

Recorder::Recorder(core::Engine& engine, const core::Registry& registry, core::Prefs& prefs,
                   double step, DayDone onDay)
    : engine_(engine), registry_(registry), prefs_(prefs), step_(step), onDay_(std::move(onDay)) {
    day_.inputs.reserve(kReservedInputs);
    engine_.setObserver(this);
}

Recorder::~Recorder() {
    engine_.setObserver(nullptr);
}

std::int64_t Recorder::steps() const {
    return active_ ? engine_.frameCount() - day_.frame : 0;
}

void Recorder::sceneArriving(std::string_view name) {
    if (name != kDayScene) return;
    if (active_) finish(Outcome::Ending::Left);
    if (dayStarting_) dayStarting_();
    day_.version = std::string(gameVersion());
    day_.scene = std::string(name);
    day_.step = step_;
    day_.language = engine_.systemLanguage();
    day_.random = engine_.random().save();
    day_.clock = engine_.preciseTime();
    day_.frame = engine_.frameCount();
    day_.pointer = engine_.lastPointer();
    day_.fields = classFields(registry_, engine_);
    day_.stored = storedValues(prefs_);
    day_.stage = 0;
    for (const NamedValue& v : day_.fields)
        if (v.name == "Stage.stageDifficulty")
            if (auto* i = std::get_if<std::int64_t>(&v.value)) day_.stage = *i;
    day_.inputs.clear();
    day_.outcome = {};
    active_ = true;
    looked_ = false;
    changed_.clear();
    manager_.reset(nullptr);
}

void Recorder::sceneLeaving() {
    if (active_) finish(Outcome::Ending::Left);
}

void Recorder::inputQueued(const core::InputEvent& e) {
    if (!active_ || day_.inputs.size() >= Limits::kMaxInputs) return;
    day_.inputs.push_back({steps() + 1, e});
}

void Recorder::endOfFrame() {
    if (!active_) return;
    if (!looked_) {
        looked_ = true;
        manager_.reset(engine_.findFirst<game::GameManager>());
    }
    if (const game::GameManager* gm = manager_.get()) {
        game::State s = gm->state();
        if (s == game::State::Gameover || s == game::State::Clear)
            return finish(Outcome::Ending::Ended);
    }
    // A day longer than a replay may be is kept up to there.
    if (steps() >= Limits::kMaxSteps) finish(Outcome::Ending::Unfinished);
}

void Recorder::changedFromOutside(const std::string& what) {
    if (active_ && changed_.empty()) changed_ = what;
}

void Recorder::finishUnfinished() {
    if (active_) finish(Outcome::Ending::Unfinished);
}

void Recorder::finish(Outcome::Ending ending) {
    active_ = false;
    day_.outcome = captureOutcome(engine_, registry_, ending, engine_.frameCount() - day_.frame);
    if (changed_.empty()) {
        last_ = day_;
        haveLast_ = true;
    }
    if (onDay_) onDay_(day_, changed_);
}

}  // namespace replay
