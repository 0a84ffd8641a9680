// The game manager's life, the activity setters with the wake-up delay, and the boy's looks.
#include "game/game_manager.h"

#include "core/engine.h"
#include "core/parts.h"
#include "core/saturating.h"
#include "game/boy_looks.h"
#include "game/stage.h"
#include "game/stage_numbers.h"
#include "save/keys.h"
#include "systems/angry.h"
#include "systems/game_system_pause.h"
#include "systems/hungry.h"

namespace game {

namespace {

constexpr float kWakeUpDelay = 1.0f;

void setFlag(const core::PartRef<core::Animator>& animator, core::AnimFlag flag, bool on) {
    if (core::Animator* a = animator.get()) a->setBool(flag, on);
}

}  // namespace

GameManager* GameManager::instance(core::Engine& engine) {
    if (!m_instance) m_instance.reset(engine.findFirst<GameManager>());
    return m_instance.get();
}

void GameManager::awake() {
    // The day's parameters must be in place before any first frame reads them.
    if (Stage* stage = Stage::instance(engine())) stage->DifficultySetting();
}

void GameManager::start() {
    float now = engine().time();
    if (core::AudioSource* a = audioSource.get())
        a->setVolume(save::read(engine().prefs(), save::kSoundEffectVol));

    state_ = State::Studying;
    playingState_ = PlayingState::Studying;
    core::setActive(retry, false);

    lastFamilySpawn = now;
    familySpawn = randomFamilySpawn();
    doorOpeningTime = now;
    doorTime = engine().random().range(doorTimeMin, doorTimeMax);

    setDoorOpen(false);
    Answering = false;
    AnsweringWait = false;

    next = true;
    yes = false;
    btncnt = 0;

    for (auto* sound : {&GameOverAudio, &ComputerAudio, &DrawingAudio, &AngryComputerAudio,
                        &SleepingAudio, &StudyingAudio, &PhoneAudio})
        core::setActive(*sound, false);

    // A pause left through Main or Restart never reached its resume.
    systems::GameSystemPause::pauseBool = false;

    // The last stage has no next one: its button plays it again.
    if (Stage::stageDifficulty == kLastStoryStage)
        if (core::TextLabel* caption = nextButton.get()) caption->setText("Retry");
}

void GameManager::update() {
    float now = engine().time();
    if (state_ != State::Gameover) AnimationController();
    if (yes) {
        if (core::AudioSource* a = audioSource.get()) a->playOneShot(yesAudio);
        yes = false;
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
    if (state_ == State::Gameover) return;
    if (!sleep) {
        state_ = State::Studying;
        playingState_ = PlayingState::Studying;
    } else if (btncnt == 0 && !systems::Hungry::fullSleep) {
        startRoutine(lateRespond(PlayingState::Studying, State::Studying));
    }
}

void GameManager::setPlayingComputer() {
    if (state_ == State::Gameover) return;
    if (!sleep) {
        state_ = State::Playing;
        playingState_ = PlayingState::PlayingComputer;
    } else if (btncnt == 0 && !systems::Hungry::fullSleep) {
        startRoutine(lateRespond(PlayingState::PlayingComputer, State::Playing));
    }
}

void GameManager::setDrawing() {
    if (state_ == State::Gameover) return;
    if (!sleep) {
        state_ = State::Playing;
        playingState_ = PlayingState::Drawing;
    } else if (btncnt == 0 && !systems::Hungry::fullSleep) {
        startRoutine(lateRespond(PlayingState::Drawing, State::Playing));
    }
}

void GameManager::setPlayingPhone() {
    if (state_ == State::Gameover) return;
    if (sleep && btncnt == 0 && !systems::Hungry::fullSleep) {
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
    sleep = true;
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
    btncnt = core::saturatingAdd(btncnt, 1);
    laterespond = true;
    co_await wait(kWakeUpDelay);
    // A day lost while he was waking up stays lost.
    if (state_ != State::Gameover) {
        state_ = stat;
        playingState_ = play;
    }
    sleep = false;
    laterespond = false;
    if (playingState_ == PlayingState::PlayingPhone) core::setActive(laughingSlider, true);
    if (playingState_ == PlayingState::PlayingComputer) core::setActive(angrySlider, true);
    btncnt = 0;
}

// ---------------------------------------------------------------- looks and sounds

void GameManager::AnimationController() {
    Look look = lookOf(playingState_);
    bool angry = look == Look::PlayingComputer && systems::Angry::angryNum >= kAngryLook;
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
    if (look == Look::Sleeping) sleep = true;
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
    return engine().random().range(familySpawnMin, familySpawnMax);
}

}  // namespace game
