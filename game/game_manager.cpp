// The game manager's life, the activity setters with the wake-up delay, and the boy's looks.
#include "game/game_manager.h"

#include "core/engine.h"
#include "core/parts.h"
#include "core/saturating.h"
#include "game/boy_looks.h"
#include "game/stage.h"
#include "rules/stage_numbers.h"
#include "save/keys.h"
#include "state/game_state.h"

namespace game {

namespace {

constexpr float kWakeUpDelay = 1.0f;

void setFlag(const core::PartRef<core::Animator>& animator, core::AnimFlag flag, bool on) {
    if (core::Animator* a = animator.get()) a->setBool(flag, on);
}

}  // namespace

namespace {
// The session's own cache: another session's GameManager is never this one's.
struct ManagerCache {
    core::Ref<GameManager> found;
};
}  // namespace

GameManager* GameManager::instance(core::Engine& engine) {
    core::Ref<GameManager>& found = engine.state<ManagerCache>().found;
    if (GameManager* gm = found.get()) return gm;
    found.reset(engine.findFirst<GameManager>());
    return found.get();
}

void GameManager::awake() {
    // The day's parameters must be in place before any first frame reads them.
    if (Stage* stage = Stage::instance(engine())) stage->DifficultySetting();
}

void GameManager::start() {
    state::DayState& day = state::day(engine());
    state::Tuning& tuning = state::tuning(engine());
    // The day's first frame, and the manager is the first of the day to start: the day's own
    // state begins afresh here. Until then a view still reads what the day before left.
    state::startDay(engine());
    float now = engine().time();
    if (core::AudioSource* a = audioSource.get())
        a->setVolume(save::read(engine().prefs(), save::kSoundEffectVol));

    state_ = State::Studying;
    playingState_ = PlayingState::Studying;
    core::setActive(retry, false);

    day.lastFamilySpawn = now;
    familySpawn = randomFamilySpawn();
    day.doorOpeningTime = now;
    doorTime = engine().random().range(tuning.doorTimeMin, tuning.doorTimeMax);

    setDoorOpen(false);
    Answering = false;
    AnsweringWait = false;

    day.next = true;
    day.yes = false;
    day.btncnt = 0;

    for (auto* sound : {&GameOverAudio, &ComputerAudio, &DrawingAudio, &AngryComputerAudio,
                        &SleepingAudio, &StudyingAudio, &PhoneAudio})
        core::setActive(*sound, false);

    // A pause left through Main or Restart never reached its resume.
    day.pauseBool = false;

    // The last stage has no next one: its button plays it again.
    if (state::session(engine()).stageDifficulty == rules::kLastStoryStage)
        if (core::TextLabel* caption = nextButton.get()) caption->setText("Retry");
}

void GameManager::update() {
    state::DayState& day = state::day(engine());
    float now = engine().time();
    if (state_ != State::Gameover) AnimationController();
    if (day.yes) {
        if (core::AudioSource* a = audioSource.get()) a->playOneShot(yesAudio);
        day.yes = false;
    }
    resumeAfterPause();
    visitStart(now);
    answerWindow(now);
    caughtCheck();
    doorTimer(now);
    if (state_ == State::Gameover)
        gameOverBlock();
    else if (state_ == State::Clear)
        clearBlock();
}

void GameManager::onDestroy() {
    engine().resources().releaseUnused();
}

// ---------------------------------------------------------------- activity setters

void GameManager::setStudying() {
    state::DayState& day = state::day(engine());
    if (state_ == State::Gameover) return;
    if (!state::session(engine()).sleep) {
        state_ = State::Studying;
        playingState_ = PlayingState::Studying;
    } else if (day.btncnt == 0 && !day.fullSleep) {
        startRoutine(lateRespond(PlayingState::Studying, State::Studying));
    }
}

void GameManager::setPlayingComputer() {
    state::DayState& day = state::day(engine());
    if (state_ == State::Gameover) return;
    if (!state::session(engine()).sleep) {
        state_ = State::Playing;
        playingState_ = PlayingState::PlayingComputer;
    } else if (day.btncnt == 0 && !day.fullSleep) {
        startRoutine(lateRespond(PlayingState::PlayingComputer, State::Playing));
    }
}

void GameManager::setDrawing() {
    state::DayState& day = state::day(engine());
    if (state_ == State::Gameover) return;
    if (!state::session(engine()).sleep) {
        state_ = State::Playing;
        playingState_ = PlayingState::Drawing;
    } else if (day.btncnt == 0 && !day.fullSleep) {
        startRoutine(lateRespond(PlayingState::Drawing, State::Playing));
    }
}

void GameManager::setPlayingPhone() {
    state::DayState& day = state::day(engine());
    if (state_ == State::Gameover) return;
    if (state::session(engine()).sleep && day.btncnt == 0 && !day.fullSleep) {
        startRoutine(lateRespond(PlayingState::PlayingPhone, State::Playing));
        return;
    }
    // The phone is the one thing a half-awake boy grabs at once; he stays asleep meanwhile.
    state_ = State::Playing;
    playingState_ = PlayingState::PlayingPhone;
}

void GameManager::setSleeping() {
    if (state_ == State::Gameover) return;
    state_ = State::Playing;
    playingState_ = PlayingState::Sleeping;
    state::session(engine()).sleep = true;
}

void GameManager::setGameover() {
    loseDay();
}

void GameManager::setClear() {
    if (state_ == State::Gameover) return;
    state_ = State::Clear;
    // The clock that clears the day may hide this object in the same breath, and the frame
    // update would never get to the end of the day: it runs here first.
    clearBlock();
}

void GameManager::setWarning() {
    if (state_ == State::Gameover) return;
    state_ = State::Warning;
}

core::Routine GameManager::lateRespond(PlayingState play, State stat) {
    state::DayState& day = state::day(engine());
    state::SessionState& session = state::session(engine());
    day.btncnt = core::saturatingAdd(day.btncnt, 1);
    session.laterespond = true;
    co_await wait(kWakeUpDelay);
    // A day lost while he was waking up stays lost.
    if (state_ != State::Gameover) {
        state_ = stat;
        playingState_ = play;
    }
    session.sleep = false;
    session.laterespond = false;
    if (playingState_ == PlayingState::PlayingPhone) core::setActive(laughingSlider, true);
    if (playingState_ == PlayingState::PlayingComputer) core::setActive(angrySlider, true);
    day.btncnt = 0;
}

// ---------------------------------------------------------------- looks and sounds

void GameManager::AnimationController() {
    Look look = lookOf(playingState_);
    bool angry = look == Look::PlayingComputer && state::day(engine()).angryNum >= kAngryLook;
    Look sound = angry ? Look::Angry : look;
    auto flagOn = [&](Look l) { return l == look || (angry && l == Look::Angry); };
    // Everything else off first, then the chosen look and loop on; what stays on is never
    // switched off in between, so its loop plays on undisturbed.
    for (std::size_t i = 0; i < kBoyLooks.size(); ++i) {
        const BoyLook& row = kBoyLooks[i];
        auto l = static_cast<Look>(i);
        if (!flagOn(l)) setFlag(this->*row.animator, row.flag, false);
        if (l != sound) core::setActive(this->*row.loop, false);
    }
    for (std::size_t i = 0; i < kBoyLooks.size(); ++i) {
        const BoyLook& row = kBoyLooks[i];
        auto l = static_cast<Look>(i);
        if (flagOn(l)) setFlag(this->*row.animator, row.flag, true);
        if (l == sound) core::setActive(this->*row.loop, true);
    }
    if (look == Look::Sleeping) state::session(engine()).sleep = true;
}

// ---------------------------------------------------------------- helpers

bool GameManager::doorIsOpen() const {
    const core::Animator* a = doorOpen.get();
    return a && a->getBool(kDoorOpen);
}

void GameManager::setDoorOpen(bool open) {
    setFlag(doorOpen, kDoorOpen, open);
}

float GameManager::randomFamilySpawn() {
    state::Tuning& tuning = state::tuning(engine());
    return engine().random().range(tuning.familySpawnMin, tuning.familySpawnMax);
}

}  // namespace game
