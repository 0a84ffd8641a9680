// The family at the door: knocks, sudden openings, the answer window, the caught check, the door
// closing and what follows it, and picking the visit routines up again after a pause.
#include <algorithm>

#include "core/engine.h"
#include "game/game_manager.h"
#include "game/progress.h"
#include "save/keys.h"
#include "services/game_services.h"
#include "state/game_state.h"
#include "state/gpgs_ids.h"

namespace game {

namespace {

// A knock answered later than this costs the phone; one not answered by the end loses the day.
constexpr float kLateAnswer = 1.0f;
constexpr float kAnswerWindow = 2.0f;
constexpr float kSuddenOpeningWarning = 0.6f;
constexpr float kBarkDelay = 0.5f;
constexpr float kFruitNotice = 2.0f;
constexpr float kFruitFullness = 1.0f;
constexpr float kFruitRelief = 2.0f;

}  // namespace

// ---------------------------------------------------------------- frame steps

void GameManager::resumeAfterPause() {
    bool lost = state_ == State::Gameover;
    if (state::day(engine()).pauseBool && state::session(engine()).visit0 && !lost) {
        // The click comes again and the full warning runs again.
        startRoutine(Visit0());
        state::day(engine()).pauseBool = false;
    }
    if (state::day(engine()).pauseBool && state::session(engine()).laterespond && !lost) {
        // The interrupted wake-up is dropped: he is asleep again until the next press.
        state::day(engine()).btncnt = 0;
        setSleeping();
        state::day(engine()).pauseBool = false;
    }
    if (state::day(engine()).pauseBool && state::session(engine()).visitevent && !lost) {
        float left =
            std::max(lasttime - (state::session(engine()).pauseTime1 - eventToPause), 0.0f);
        if (character >= visitor::Mother && character <= visitor::Dog)
            startRoutine(VisitEvent(eventObjectOf(character), character, left));
        state::day(engine()).pauseBool = false;
    }
    if (state::day(engine()).pauseBool && !state::session(engine()).visit0 &&
        !state::session(engine()).laterespond && !state::session(engine()).visitevent)
        state::day(engine()).pauseBool = false;
}

void GameManager::visitStart(float now) {
    if (!(now >= state::day(engine()).lastFamilySpawn + familySpawn) || state_ == State::Gameover ||
        !state::day(engine()).next)
        return;
    state::day(engine()).next = false;
    state::day(engine()).lastFamilySpawn = now;
    core::Random& random = engine().random();
    bool knock = random.range(0, 2) == 1;
    character = random.range(0, state::tuning(engine()).characterNum);
    // The dog is drawn again half of the time, which makes him rarer than the others.
    if (character == visitor::Dog && random.range(0, 2) != 0)
        character = random.range(0, state::tuning(engine()).characterNum);
    if (state::session(engine()).stage3start) character = visitor::Sister;
    if (state::session(engine()).stage4start) {
        character = visitor::Father;
        core::setActive(StrangeDog, false);
        core::setActive(MomDoor, false);
        core::setActive(SisterDoor, false);
    } else {
        showDoorPicture(character);
    }
    if (knock) {
        Answering = false;
        core::setActive(DoorOpenSound1, true);
        if (core::AudioSource* a = audioSource.get()) a->playOneShot(KnockAudio);
        state::session(engine()).t1 = now;
        AnsweringWait = true;
    } else {
        startRoutine(Visit0());
    }
}

void GameManager::showDoorPicture(int visitor) {
    switch (visitor) {
        case visitor::Mother:
            core::setActive(MomDoor, true);
            core::setActive(SisterDoor, false);
            core::setActive(StrangeDog, false);
            core::setActive(FatherDoor, false);
            break;
        case visitor::Sister:
            core::setActive(SisterDoor, true);
            core::setActive(MomDoor, false);
            core::setActive(StrangeDog, false);
            core::setActive(FatherDoor, false);
            break;
        case visitor::Dog:
            core::setActive(StrangeDog, true);
            core::setActive(MomDoor, false);
            core::setActive(SisterDoor, false);
            core::setActive(FatherDoor, false);
            break;
        case visitor::Father:
            // He shows himself only once the door opens.
            core::setActive(StrangeDog, false);
            core::setActive(MomDoor, false);
            core::setActive(SisterDoor, false);
            break;
        default:
            break;
    }
}

void GameManager::answerWindow(float now) {
    if (!AnsweringWait || state_ == State::Gameover) return;
    float waited = now - state::session(engine()).t1;
    if (Answering) {
        // An answer first seen past the window still counts: the press came in time.
        if (waited >= kLateAnswer && waited <= kAnswerWindow && character != visitor::Dog &&
            !state::day(engine()).warning)
            takePhone();
        core::setActive(DoorOpenSound1, false);
        openDoor();
        fruitTest();
        state::day(engine()).lastFamilySpawn = now;
        state::day(engine()).doorOpeningTime = now;
        familySpawn = randomFamilySpawn();
        Answering = false;
        AnsweringWait = false;
    } else if (waited > kAnswerWindow) {
        // Nobody answered: they come in anyway, and whatever he is doing, the day is over.
        if (character == visitor::Dog) core::setActive(StrangeDog, false);
        core::setActive(DoorOpenSound1, false);
        setDoorOpen(true);
        if (core::AudioSource* a = audioSource.get()) a->playOneShot(doorOpenSound);
        state::day(engine()).lastFamilySpawn = now;
        state::day(engine()).doorOpeningTime = now;
        loseDay();
    }
}

bool GameManager::knockRanOut() const {
    return AnsweringWait && !Answering &&
           engine().time() - state::session(engine()).t1 > kAnswerWindow;
}

void GameManager::takePhone() {
    core::setActive(PlayingPhoneButton, false);
    if (core::AudioSource* a = audioSource.get()) a->playOneShot(phoneSeize);
    // Keeps the phone button hidden whenever the buttons come back today.
    state::day(engine()).warning = true;
    int taken = save::increment(engine().prefs(), save::kWarning);
    engine().services().reportProgress(state::gpgsIds(engine()).achievement_my_phone_was_stolen,
                                       countProgress(taken, state::session(engine()).Warning));
}

void GameManager::openDoor() {
    setDoorOpen(true);
    core::AudioSource* a = audioSource.get();
    if (a) a->playOneShot(doorOpenSound);
    if (character == visitor::Father) {
        core::setActive(FatherDoor, true);
    } else if (character == visitor::Dog && a) {
        a->clip = dogBark;
        a->playDelayed(kBarkDelay);
    }
}

void GameManager::fruitTest() {
    if (engine().random().range(0, 10) != 0 || character == visitor::Dog) return;
    startRoutine(FruitAlarm());
    state::day(engine()).fruitTime = true;
    state::day(engine()).hungryNum += kFruitFullness;
    state::day(engine()).StressNum -= kFruitRelief;
    if (core::AudioSource* a = audioSource.get()) a->playOneShot(fruitEventAudio);
    int fruit = save::increment(engine().prefs(), save::kEatFruit);
    engine().services().reportProgress(state::gpgsIds(engine()).achievement_fruits,
                                       countProgress(fruit, state::session(engine()).Fruit));
}

void GameManager::caughtCheck() {
    if ((doorIsOpen() || visiting) && character != visitor::Dog && state_ == State::Playing)
        loseDay();
}

void GameManager::doorTimer(float now) {
    // Once the day is lost the door stays as it is; a closed door waits for its next opening.
    if (!(now >= state::day(engine()).doorOpeningTime + doorTime) || state_ == State::Gameover ||
        !doorIsOpen())
        return;
    core::setActive(FatherDoor, false);
    if (character == visitor::Dog) save::increment(engine().prefs(), save::kDogVisit);
    setDoorOpen(false);
    if (core::AudioSource* a = audioSource.get()) {
        a->clip = doorClose;
        a->play();
    }
    if (!state::day(engine()).going) {
        state::day(engine()).mosNum = engine().random().range(0, state::tuning(engine()).mosProb);
        if (state::day(engine()).mosNum == 1) state::day(engine()).going = true;
    }
    if (state::session(engine()).stage5start) {
        state::day(engine()).mosNum = 1;
        state::day(engine()).going = true;
        state::session(engine()).stage5start = false;
    }
    doorTime = engine().random().range(state::tuning(engine()).doorTimeMin,
                                       state::tuning(engine()).doorTimeMax);
    state::day(engine()).next = true;
    afterDoorClosed();
}

void GameManager::afterDoorClosed() {
    bool stays = engine().random().range(0, state::tuning(engine()).EventProb) == 1;
    if (character == visitor::Father) {
        // The father never just leaves: he dances.
        startFatherDance();
    } else if (stays || state::session(engine()).stage2start ||
               state::session(engine()).stage3start) {
        if (character >= visitor::Mother && character <= visitor::Dog)
            startVisitEvent(character, state::tuning(engine()).eventTime);
    }
}

void GameManager::startVisitEvent(int visitor, float length) {
    startRoutine(VisitEvent(eventObjectOf(visitor), visitor, length));
}

void GameManager::startFatherDance() {
    core::setActive(FatherEvent, true);
    state::day(engine()).next = false;
    visiting = true;
    state::session(engine()).stage4start = false;
}

core::Object* GameManager::eventObjectOf(int visitor) const {
    switch (visitor) {
        case visitor::Mother:
            return MomEvent.get();
        case visitor::Sister:
            return SisterEvent.get();
        case visitor::Dog:
            return DogEvent.get();
        default:
            return nullptr;
    }
}

// ---------------------------------------------------------------- timed routines

core::Routine GameManager::Visit0() {
    if (core::AudioSource* a = audioSource.get()) a->playOneShot(doorSuddenOpenSound);
    core::setActive(DoorOpenSound0, true);
    state::session(engine()).visit0 = true;
    co_await wait(kSuddenOpeningWarning);
    state::session(engine()).visit0 = false;
    core::setActive(DoorOpenSound0, false);
    float now = engine().time();
    state::day(engine()).lastFamilySpawn = now;
    state::day(engine()).doorOpeningTime = now;
    openDoor();
    familySpawn = randomFamilySpawn();
}

core::Routine GameManager::VisitEvent(core::Object* Event, int character, float eventTime) {
    core::ObjectRef event(Event);
    state::day(engine()).next = false;
    lasttime = eventTime;
    state::session(engine()).visitevent = true;
    core::setActive(event, true);
    if (character == visitor::Sister)
        core::setActive(SisterEventAudio, true);
    else if (character == visitor::Mother)
        core::setActive(MomEventAudio, true);
    visiting = true;
    eventToPause = engine().time();
    co_await wait(eventTime);
    visiting = false;
    state::session(engine()).visitevent = false;
    state::session(engine()).stage2start = false;
    state::session(engine()).stage3start = false;
    core::setActive(SisterEventAudio, false);
    core::setActive(MomEventAudio, false);
    core::setActive(event, false);
    state::day(engine()).lastFamilySpawn = engine().time();
    state::day(engine()).next = true;
}

core::Routine GameManager::FruitAlarm() {
    core::setActive(fruitAlarm, true);
    co_await wait(kFruitNotice);
    core::setActive(fruitAlarm, false);
}

}  // namespace game
