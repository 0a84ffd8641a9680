#include "systems/time_system.h"

#include <charconv>
#include <cstring>

#include "core/engine.h"
#include "core/registry.h"
#include "core/saturating.h"
#include "frontend/ingame_local.h"
#include "frontend/language_rule.h"
#include "game/day_buttons.h"
#include "game/ended_day.h"
#include "game/game_manager.h"
#include "game/stage.h"
#include "rules/stage_numbers.h"
#include "save/keys.h"
#include "services/game_services.h"
#include "state/game_state.h"
#include "state/gpgs_ids.h"
#include "systems/father_event.h"
#include "systems/mosquito.h"

namespace systems {

namespace {

constexpr int kFirstHour = 9;
constexpr int kLastHour = 24;
constexpr int kLunch = 12;
constexpr int kDinner = 18;
constexpr int kEvening = 16;
constexpr int kNight = 20;

void append(ClockText& out, std::string_view s) {
    std::size_t room = sizeof out.chars - static_cast<std::size_t>(out.length);
    std::size_t n = s.size() < room ? s.size() : room;
    std::memcpy(out.chars + out.length, s.data(), n);
    out.length += static_cast<int>(n);
}

void append(ClockText& out, int v) {
    char* end = out.chars + sizeof out.chars;
    auto r = std::to_chars(out.chars + out.length, end, v);
    if (r.ec == std::errc()) out.length = static_cast<int>(r.ptr - out.chars);
}

}  // namespace

std::string_view formatStoryClock(ClockText& out, int hour, int tensOfMinutes) {
    out.length = 0;
    append(out, hour);
    append(out, " : ");
    append(out, tensOfMinutes);
    append(out, "0");
    return out.view();
}

std::string_view formatEndlessClock(ClockText& out, int minutes, int seconds) {
    out.length = 0;
    append(out, minutes);
    append(out, seconds <= 9 ? " : 0" : " : ");
    append(out, seconds);
    return out.view();
}

std::string formatEndlessScore(std::int64_t seconds) {
    // The magnitude of INT64_MIN has no int64; unsigned arithmetic holds every one.
    const bool negative = seconds < 0;
    const std::uint64_t magnitude =
        negative ? 0 - static_cast<std::uint64_t>(seconds) : static_cast<std::uint64_t>(seconds);
    const std::uint64_t s = magnitude % 60;
    std::string out = negative ? "-" : "";
    out += std::to_string(magnitude / 60);
    out += s <= 9 ? " : 0" : " : ";
    out += std::to_string(s);
    return out;
}

// ---------------------------------------------------------------- frame

void TimeSystem::start() {
    state::DayState& day = state::day(engine());
    state::SessionState& session = state::session(engine());
    float now = engine().time();
    day.lastTimeNum = now;
    day.mealTime = false;
    goTime = true;
    day.warning = false;
    day.lastDifficultyUp = now;
    if (session.stageDifficulty == rules::kEndlessStage) {
        session.lastMealTime = now;
        session.timeSecond = 0;
        day.timeMinute = 0;
        showClock("0 : 00");
    } else {
        timeHour = kFirstHour;
        day.timeMinute = 0;
        showClock("9 : 00");
    }
    core::setActive(GameClear, false);
}

void TimeSystem::update() {
    state::DayState& day = state::day(engine());
    float now = engine().time();
    game::GameManager* gm = game::GameManager::instance(engine());

    // A day lost with a meal due (it fell due while the family was at the door, or on the step
    // the day was lost) asks nothing more: the question would stand over the lost day's panel
    // and stop the game manager that shows it.
    const bool lost = gm && gm->state() == game::State::Gameover;
    if (lost) day.mealTime = false;
    // A meal waits for the family to leave; then the day stands still until it is answered.
    if (day.mealTime && day.next) {
        goTime = false;
        SystemStop();
        core::setActive(mealText, true);
        core::setActive(YesButton, true);
        core::setActive(NoButton, true);
    }
    if (!day.mealTime && !goTime) {
        // Whatever was under way at the door is called off; the next visit counts from now.
        day.lastFamilySpawn = now;
        day.doorOpeningTime = now;
        if (gm) {
            if (core::Animator* door = gm->doorOpen.get())
                door->setBool(game::GameManager::kDoorOpen, false);
            gm->Answering = false;
            gm->AnsweringWait = false;
        }
        core::setActive(mealText, false);
        SystemStart();
        core::setActive(YesButton, false);
        core::setActive(NoButton, false);
        goTime = true;
    }

    // A lost day stops the clock, so no meal falls due and 24:00 never clears it. A step never
    // catches up after a slow frame: the next one counts from this one.
    if (now >= day.lastTimeNum + timelong && !lost && goTime) {
        day.lastTimeNum = now;
        if (state::session(engine()).stageDifficulty == rules::kEndlessStage)
            endlessStep(now);
        else
            storyStep();
    }
}

bool TimeSystem::still() const {
    // A lost day stops the clock and drops its meal; a prompt just answered still has work.
    const state::DayState& day = state::day(engine());
    return game::dayLost(engine()) && !day.mealTime && goTime;
}

void TimeSystem::endlessStep(float now) {
    state::DayState& day = state::day(engine());
    state::SessionState& session = state::session(engine());
    state::Tuning& tuning = state::tuning(engine());
    // Saturating: a script may have set the fields to anything.
    session.timeSecond = core::saturatingAdd(session.timeSecond, 1);
    if (session.timeSecond >= 60) {
        session.timeSecond = 0;
        day.timeMinute = core::saturatingAdd(day.timeMinute, 1);
    }
    if (now >= session.lastMealTime + mealLong) {
        session.lastMealTime = now;
        day.mealTime = true;
        // The endless day asks in the flag's language alone.
        frontend::fill(mealTextlocal.get(), frontend::byFlag(engine()), frontend::kMealQuestion);
        state::mealRamp(tuning);
    }
    if (now >= day.lastDifficultyUp + difficultyUp) {
        day.lastDifficultyUp = now;
        state::difficultyRamp(tuning);
    }
    ClockText text;
    showClock(formatEndlessClock(text, day.timeMinute, session.timeSecond));
}

void TimeSystem::storyStep() {
    state::DayState& day = state::day(engine());
    // Before the time moves on: the evening comes with the step to 16:10, the night with 20:10.
    WindowChange();
    day.timeMinute = core::saturatingAdd(day.timeMinute, 1);
    if (day.timeMinute >= 6) {
        day.timeMinute = 0;
        timeHour = core::saturatingAdd(timeHour, 1);
    }
    if ((timeHour == kLunch || timeHour == kDinner) && day.timeMinute == 0) raiseStoryMeal();
    ClockText text;
    showClock(formatStoryClock(text, timeHour, day.timeMinute));
    if (timeHour == kLastHour) clearStage();
}

void TimeSystem::raiseStoryMeal() {
    state::day(engine()).mealTime = true;
    // A stored choice of English wins over a flag that says Korean, never the other way round.
    frontend::fill(mealTextlocal.get(), frontend::byRule(engine()), frontend::kMealQuestion);
}

void TimeSystem::clearStage() {
    core::setActive(GameClear, true);
    if (game::GameManager* gm = game::GameManager::instance(engine())) gm->setClear();
    int stage = state::session(engine()).stageDifficulty;
    if (stage >= rules::kFirstStoryStage && stage <= rules::kLastStoryStage) {
        save::write(engine().prefs(), save::stageClear(stage), save::kClearValue);
        engine().services().reportProgress(state::gpgsIds(engine()).stageClear(stage), 100.0);
    }
    core::setActive(clear, true);
    showButtons(static_cast<int>(game::kEndOfDayButtons), false);
    goTime = false;
    SystemStop();
    // The clock's own object: its frame updates end here for the rest of the day.
    core::setActive(me, false);
}

// ---------------------------------------------------------------- systems and looks

void TimeSystem::SystemStop() {
    for (auto* system : {&allSystem, &ChallengSystem, &SnackSystem, &hungrySystem, &stressUI,
                         &AngrySystem, &LaughingSystem})
        core::setActive(*system, false);
    showButtons(static_cast<int>(game::kActionButtons), false);
    core::setActive(MosquitoSystem, false);
}

void TimeSystem::SystemStart() {
    for (auto* system : {&allSystem, &ChallengSystem, &SnackSystem, &hungrySystem, &stressUI,
                         &AngrySystem, &LaughingSystem})
        core::setActive(*system, true);
    showButtons(static_cast<int>(game::kActionButtons), true);
    // The phone stays taken for the rest of the day.
    if (state::day(engine()).warning && !button.empty()) core::setActive(button[0], false);
    core::setActive(MosquitoSystem, true);
}

void TimeSystem::WindowChange() {
    if (timeHour == kEvening) core::setActive(Evening, true);
    if (timeHour == kNight) core::setActive(Night, true);
}

void TimeSystem::showButtons(int count, bool on) {
    std::size_t n = button.size() < static_cast<std::size_t>(count)
                        ? button.size()
                        : static_cast<std::size_t>(count);
    for (std::size_t i = 0; i < n; ++i)
        core::setActive(button[i], on);
}

void TimeSystem::showClock(std::string_view text) {
    if (core::TextLabel* label = timeText.get()) label->setText(text);
}

void TimeSystem::onDestroy() {
    engine().resources().releaseUnused();
}

// ---------------------------------------------------------------- registration

void TimeSystem::describe(core::Registry& registry) {
    registry.add<TimeSystem>("TimeSystem")
        .field("timeText", &TimeSystem::timeText)
        .field("timelong", &TimeSystem::timelong)
        .field("mealLong", &TimeSystem::mealLong)
        .field("difficultyUp", &TimeSystem::difficultyUp)
        .field("allSystem", &TimeSystem::allSystem)
        .field("hungrySystem", &TimeSystem::hungrySystem)
        .field("stressUI", &TimeSystem::stressUI)
        .field("AngrySystem", &TimeSystem::AngrySystem)
        .field("LaughingSystem", &TimeSystem::LaughingSystem)
        .field("MosquitoSystem", &TimeSystem::MosquitoSystem)
        .field("SnackSystem", &TimeSystem::SnackSystem)
        .field("ChallengSystem", &TimeSystem::ChallengSystem)
        .field("button", &TimeSystem::button)
        .atLeast(game::kEndOfDayButtons)
        .field("me", &TimeSystem::me)
        .field("YesButton", &TimeSystem::YesButton)
        .field("NoButton", &TimeSystem::NoButton)
        .field("mealText", &TimeSystem::mealText)
        .field("mealTextlocal", &TimeSystem::mealTextlocal)
        .field("Evening", &TimeSystem::Evening)
        .field("Night", &TimeSystem::Night)
        .field("GameClear", &TimeSystem::GameClear)
        .field("clear", &TimeSystem::clear)
        .state("timeHour", &TimeSystem::timeHour)
        .state("goTime", &TimeSystem::goTime)
        .classField("lastTimeNum", &state::DayState::lastTimeNum)
        .classField("lastMealTime", &state::SessionState::lastMealTime)
        .classField("lastDifficultyUp", &state::DayState::lastDifficultyUp)
        .classField("timeMinute", &state::DayState::timeMinute)
        .classField("timeSecond", &state::SessionState::timeSecond)
        .classField("mealTime", &state::DayState::mealTime)
        .classField("warning", &state::DayState::warning)
        .method("SystemStop", &TimeSystem::SystemStop)
        .method("SystemStart", &TimeSystem::SystemStart)
        .method("WindowChange", &TimeSystem::WindowChange);
}

}  // namespace systems
