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
    state::DayState& day = state::day(engine());
    state::SessionState& session = state::session(engine());
    bool lost = state_ == State::Gameover;
    if (day.pauseBool && session.visit0 && !lost) {
        // The click comes again and the full warning runs again.
        startRoutine(Visit0());
        day.pauseBool = false;
    }
    if (day.pauseBool && session.laterespond && !lost) {
        // The interrupted wake-up is dropped: he is asleep again until the next press.
        day.btncnt = 0;
        setSleeping();
        day.pauseBool = false;
    }
    if (day.pauseBool && session.visitevent && !lost) {
        float left = std::max(lasttime - (session.pauseTime1 - eventToPause), 0.0f);
        if (character >= visitor::Mother && character <= visitor::Dog)
            startRoutine(VisitEvent(eventObjectOf(character), character, left));
        day.pauseBool = false;
    }
    if (day.pauseBool && !session.visit0 && !session.laterespond && !session.visitevent)
        day.pauseBool = false;
}

void GameManager::visitStart(float now) {
    state::DayState& day = state::day(engine());
    state::SessionState& session = state::session(engine());
    state::Tuning& tuning = state::tuning(engine());
    if (!(now >= day.lastFamilySpawn + familySpawn) || state_ == State::Gameover || !day.next)
        return;
    day.next = false;
    day.lastFamilySpawn = now;
    core::Random& random = engine().random();
    bool knock = random.range(0, 2) == 1;
    character = random.range(0, tuning.characterNum);
    // The dog is drawn again half of the time, which makes him rarer than the others.
    if (character == visitor::Dog && random.range(0, 2) != 0)
        character = random.range(0, tuning.characterNum);
    if (session.stage3start) character = visitor::Sister;
    if (session.stage4start) {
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
        session.t1 = now;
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
    state::DayState& day = state::day(engine());
    if (!AnsweringWait || state_ == State::Gameover) return;
    float waited = now - state::session(engine()).t1;
    if (Answering) {
        // An answer first seen past the window still counts: the press came in time.
        if (waited >= kLateAnswer && waited <= kAnswerWindow && character != visitor::Dog &&
            !day.warning)
            takePhone();
        core::setActive(DoorOpenSound1, false);
        openDoor();
        fruitTest();
        day.lastFamilySpawn = now;
        day.doorOpeningTime = now;
        familySpawn = randomFamilySpawn();
        Answering = false;
        AnsweringWait = false;
    } else if (waited > kAnswerWindow) {
        // Nobody answered: they come in anyway, and whatever he is doing, the day is over.
        if (character == visitor::Dog) core::setActive(StrangeDog, false);
        core::setActive(DoorOpenSound1, false);
        setDoorOpen(true);
        if (core::AudioSource* a = audioSource.get()) a->playOneShot(doorOpenSound);
        day.lastFamilySpawn = now;
        day.doorOpeningTime = now;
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
    state::DayState& day = state::day(engine());
    if (engine().random().range(0, 10) != 0 || character == visitor::Dog) return;
    startRoutine(FruitAlarm());
    day.fruitTime = true;
    day.hungryNum += kFruitFullness;
    day.StressNum -= kFruitRelief;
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
    state::DayState& day = state::day(engine());
    state::SessionState& session = state::session(engine());
    state::Tuning& tuning = state::tuning(engine());
    // Once the day is lost the door stays as it is; a closed door waits for its next opening.
    if (!(now >= day.doorOpeningTime + doorTime) || state_ == State::Gameover || !doorIsOpen())
        return;
    core::setActive(FatherDoor, false);
    if (character == visitor::Dog) save::increment(engine().prefs(), save::kDogVisit);
    setDoorOpen(false);
    if (core::AudioSource* a = audioSource.get()) {
        a->clip = doorClose;
        a->play();
    }
    if (!day.going) {
        day.mosNum = engine().random().range(0, tuning.mosProb);
        if (day.mosNum == 1) day.going = true;
    }
    if (session.stage5start) {
        day.mosNum = 1;
        day.going = true;
        session.stage5start = false;
    }
    doorTime = engine().random().range(tuning.doorTimeMin, tuning.doorTimeMax);
    day.next = true;
    afterDoorClosed();
}

void GameManager::afterDoorClosed() {
    state::SessionState& session = state::session(engine());
    state::Tuning& tuning = state::tuning(engine());
    bool stays = engine().random().range(0, tuning.EventProb) == 1;
    if (character == visitor::Father) {
        // The father never just leaves: he dances.
        startFatherDance();
    } else if (stays || session.stage2start || session.stage3start) {
        if (character >= visitor::Mother && character <= visitor::Dog)
            startVisitEvent(character, tuning.eventTime);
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
    state::DayState& day = state::day(engine());
    state::SessionState& session = state::session(engine());
    if (core::AudioSource* a = audioSource.get()) a->playOneShot(doorSuddenOpenSound);
    core::setActive(DoorOpenSound0, true);
    session.visit0 = true;
    co_await wait(kSuddenOpeningWarning);
    session.visit0 = false;
    core::setActive(DoorOpenSound0, false);
    float now = engine().time();
    day.lastFamilySpawn = now;
    day.doorOpeningTime = now;
    openDoor();
    familySpawn = randomFamilySpawn();
}

core::Routine GameManager::VisitEvent(core::Object* Event, int character, float eventTime) {
    state::DayState& day = state::day(engine());
    state::SessionState& session = state::session(engine());
    core::ObjectRef event(Event);
    day.next = false;
    lasttime = eventTime;
    session.visitevent = true;
    core::setActive(event, true);
    if (character == visitor::Sister)
        core::setActive(SisterEventAudio, true);
    else if (character == visitor::Mother)
        core::setActive(MomEventAudio, true);
    visiting = true;
    eventToPause = engine().time();
    co_await wait(eventTime);
    visiting = false;
    session.visitevent = false;
    session.stage2start = false;
    session.stage3start = false;
    core::setActive(SisterEventAudio, false);
    core::setActive(MomEventAudio, false);
    core::setActive(event, false);
    day.lastFamilySpawn = engine().time();
    day.next = true;
}

core::Routine GameManager::FruitAlarm() {
    core::setActive(fruitAlarm, true);
    co_await wait(kFruitNotice);
    core::setActive(fruitAlarm, false);
}

}  // namespace game
