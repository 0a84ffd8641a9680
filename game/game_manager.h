#pragma once

#include <cstdint>
#include <vector>

#include "core/audio.h"
#include "core/component.h"
#include "core/object.h"
#include "core/ref.h"
#include "game/day_buttons.h"
#include "game/loss_cause.h"
#include "game/states.h"

namespace core {
class Engine;
class Registry;
}  // namespace core

namespace game {

// The controller of one game day: the day's state, the boy's activity, the family visits and
// the end of the day.
class GameManager : public core::Component {
  public:
    // The first shown game manager of the loaded scene (cached while it lives).
    static GameManager* instance(core::Engine& engine);

    // The door's animation flag on doorOpen: the one record of whether the door is open.
    static constexpr core::AnimFlag kDoorOpen{"DoorOpen"};

    State state() const { return state_; }
    PlayingState playingState() const { return playingState_; }
    // What lost the day (none while it is not lost); who and what it caught are `character`
    // and `playingState`, which stand still once the day is lost.
    LossCause lossCause() const { return lossCause_; }
    // This lost day is the player's first: the panel points at the tutorial once.
    bool firstLoss() const { return firstLoss_; }
    // The state the day was lost in: where the visitor was, the gauges.
    const DayEndFacts& lossFacts() const { return lossFacts_; }

    void setStudying();
    void setPlayingComputer();
    void setPlayingPhone();
    void setDrawing();
    void setSleeping();
    void setGameover();
    void setClear();
    void setWarning();
    void AnimationController();

    void awake() override;
    void start() override;
    void update() override;
    bool still() const override;
    void onDestroy() override;

    static void describe(core::Registry& registry);

    // --- scene-supplied
    std::vector<core::ObjectRef> button = std::vector<core::ObjectRef>(kEndOfDayButtons);
    core::ObjectRef retry;
    core::PartRef<core::TextLabel> nextButton;
    core::ObjectRef clear;
    core::ObjectRef DoorOpenSound0, DoorOpenSound1;
    core::ObjectRef PlayingPhoneButton;
    core::ObjectRef MomDoor, SisterDoor, StrangeDog, FatherDoor;
    core::ObjectRef fruitAlarm;
    core::PartRef<core::Animator> doorOpen;
    core::PartRef<core::Animator> playingComputer, playingPhone, sleeping, drawing, angryComputer,
        studying;
    core::ObjectRef SisterEvent, MomEvent, DogEvent, FatherEvent;
    core::ObjectRef angrySlider, laughingSlider;
    core::ObjectRef ComputerAudio, AngryComputerAudio, PhoneAudio, SleepingAudio, DrawingAudio,
        StudyingAudio;
    core::ObjectRef SisterEventAudio, MomEventAudio;
    core::ObjectRef GameOverAudio;
    core::ObjectRef backgroundAudio;
    std::vector<core::ObjectRef> soundEffectAudio;
    core::PartRef<core::AudioSource> audioSource;
    core::Clip yesAudio;
    core::Clip KnockAudio, doorOpenSound, doorSuddenOpenSound, doorClose, dogBark, phoneSeize,
        fruitEventAudio;
    core::ObjectRef Score;
    core::PartRef<core::TextLabel> High, Curr;

    // --- run-time, per day
    float familySpawn = 0;
    float doorTime = 0;
    bool Answering = false;
    bool AnsweringWait = false;
    bool visiting = false;
    int character = 0;
    bool flag = true;
    bool flag_f = true;
    float eventToPause = 0;
    float lasttime = 0;

    // --- class-wide

  private:
    core::Routine lateRespond(PlayingState play, State stat);
    core::Routine Visit0();
    core::Routine VisitEvent(core::Object* Event, int character, float eventTime);
    core::Routine FruitAlarm();

    // The family visits, one frame step each, in the order the frame runs them.
    void resumeAfterPause();
    void visitStart(float now);
    void answerWindow(float now);
    void caughtCheck();
    void doorTimer(float now);
    void showDoorPicture(int visitor);
    void openDoor();
    void takePhone();
    void fruitTest();
    void afterDoorClosed();
    void startVisitEvent(int visitor, float length);
    void startFatherDance();
    core::Object* eventObjectOf(int visitor) const;
    bool doorIsOpen() const;
    void setDoorOpen(bool open);
    float randomFamilySpawn();

    // The end of the day.
    void loseDay();
    DayEndFacts dayEndFacts() const;
    bool knockRanOut() const;
    void bookLoss();
    void gameOverBlock();
    void clearBlock();
    void takeEndlessScore();
    void countFatherGameOver();
    void silenceSoundEffects();
    void hideButtons();

    State state_ = State::Studying;
    PlayingState playingState_ = PlayingState::PlayingComputer;
    LossCause lossCause_ = LossCause::none;
    bool firstLoss_ = false;
    DayEndFacts lossFacts_;
};

}  // namespace game
