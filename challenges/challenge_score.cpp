#include "challenges/challenge_score.h"

#include <algorithm>
#include <array>

#include "core/engine.h"
#include "core/registry.h"
#include "game/game_manager.h"
#include "save/keys.h"
#include "systems/game_system_pause.h"

namespace challenges {

namespace {

using game::PlayingState;

struct Activity {
    bool* open;
    float* start;
    float* end;
    save::RealKey key;
};

// Indexed by the value of the boy's activity.
const std::array<Activity, 5> kActivities{{
    {&ChallengeScore::com, &ChallengeScore::comTime1, &ChallengeScore::comTime2, save::kComTime},
    {&ChallengeScore::phone, &ChallengeScore::phoneTime1, &ChallengeScore::phoneTime2,
     save::kPhoneTime},
    {&ChallengeScore::Csleep, &ChallengeScore::sleepTime1, &ChallengeScore::sleepTime2,
     save::kSleepTime},
    {&ChallengeScore::draw, &ChallengeScore::drawTime1, &ChallengeScore::drawTime2,
     save::kDrawTime},
    {&ChallengeScore::study, &ChallengeScore::studyTime1, &ChallengeScore::studyTime2,
     save::kStudyTime},
}};

// Whichever stint is looked for first: phone, computer, drawing, sleeping, studying.
constexpr std::array<int, 5> kClosingOrder{
    static_cast<int>(PlayingState::PlayingPhone), static_cast<int>(PlayingState::PlayingComputer),
    static_cast<int>(PlayingState::Drawing), static_cast<int>(PlayingState::Sleeping),
    static_cast<int>(PlayingState::Studying)};

int firstOpen(int except = -1) {
    for (int a : kClosingOrder)
        if (a != except && *kActivities[static_cast<std::size_t>(a)].open) return a;
    return -1;
}

bool dayOver(game::State s) {
    return s == game::State::Gameover || s == game::State::Clear;
}

float pausedTime() {
    using systems::GameSystemPause;
    return std::max(GameSystemPause::pauseTime2 - GameSystemPause::pauseTime1, 0.0f);
}

}  // namespace

void ChallengeScore::start() {
    for (const Activity& a : kActivities)
        *a.open = false;
    cal = false;
    cnt = 0;
    recordedActivity_ = -1;
}

void ChallengeScore::update() {
    compensatePause();
    game::GameManager* gm = game::GameManager::instance(engine());
    if (!gm) return;
    if (dayOver(gm->state())) bookEndOfDay();
    track();
}

void ChallengeScore::compensatePause() {
    if (!systems::GameSystemPause::challengepause) return;
    // Only the first open stint moves: at most one is open outside the frame of a change.
    if (int a = firstOpen(); a >= 0)
        *kActivities[static_cast<std::size_t>(a)].start += pausedTime();
    systems::GameSystemPause::challengepause = false;
}

void ChallengeScore::bookEndOfDay() {
    if (cal) return;
    closeFirstOpen(-1);
    cal = true;
}

void ChallengeScore::track() {
    int p = static_cast<int>(game::GameManager::instance(engine())->playingState());
    if (p < 0 || p >= static_cast<int>(kActivities.size())) return;
    const Activity& now = kActivities[static_cast<std::size_t>(p)];
    *now.open = true;
    if (cnt == 0) {
        *now.start = engine().time();
        ++cnt;
        recordedActivity_ = p;
    }
    closeFirstOpen(p);
}

bool ChallengeScore::closeFirstOpen(int except) {
    int a = firstOpen(except);
    if (a < 0) return false;
    close(a);
    return true;
}

void ChallengeScore::close(int activity) {
    const Activity& a = kActivities[static_cast<std::size_t>(activity)];
    *a.end = engine().time();
    // A stint whose start was never recorded (the activity changed twice in two frames) holds
    // an older stint's start: booking it would count that one's time again.
    if (activity == recordedActivity_ && *a.end > *a.start)
        save::addTo(engine().prefs(), a.key, *a.end - *a.start);
    *a.open = false;
    cnt = 0;
    recordedActivity_ = -1;
}

void ChallengeScore::onDisable() {
    if (cal || !enginePtr()) return;
    game::GameManager* gm = game::GameManager::instance(engine());
    if (gm && dayOver(gm->state())) bookEndOfDay();
}

void ChallengeScore::onDestroy() {
    // Only what a day's end or a pause cut is booked: a stint still open when the program
    // ends never finished.
    if (cal || recordedActivity_ < 0 || engine().shuttingDown()) return;
    const Activity& a = kActivities[static_cast<std::size_t>(recordedActivity_)];
    if (!*a.open) return;
    // Left from the open pause menu: the stint ends where the pause began.
    float end = engine().time();
    using systems::GameSystemPause;
    if (GameSystemPause::challengepause && GameSystemPause::pauseTime1 >= *a.start)
        end = std::min(end, GameSystemPause::pauseTime1);
    *a.end = end;
    if (end > *a.start) save::addTo(engine().prefs(), a.key, end - *a.start);
    *a.open = false;
    cnt = 0;
    recordedActivity_ = -1;
}

void ChallengeScore::resetClassDefaults() {
    for (const Activity& a : kActivities) {
        *a.open = false;
        *a.start = 0;
        *a.end = 0;
    }
    cal = false;
    StudyT = ComT = DrawT = SleepT = PhoneT = 600;
}

void ChallengeScore::describe(core::Registry& registry) {
    registry.add<ChallengeScore>("ChallengeScore")
        .state("cnt", &ChallengeScore::cnt)
        .classField("phoneTime1", &phoneTime1)
        .classField("phoneTime2", &phoneTime2)
        .classField("comTime1", &comTime1)
        .classField("comTime2", &comTime2)
        .classField("drawTime1", &drawTime1)
        .classField("drawTime2", &drawTime2)
        .classField("studyTime1", &studyTime1)
        .classField("studyTime2", &studyTime2)
        .classField("sleepTime1", &sleepTime1)
        .classField("sleepTime2", &sleepTime2)
        .classField("phone", &phone)
        .classField("com", &com)
        .classField("draw", &draw)
        .classField("study", &study)
        .classField("Csleep", &Csleep)
        .classField("cal", &cal)
        .classField("StudyT", &StudyT)
        .classField("ComT", &ComT)
        .classField("DrawT", &DrawT)
        .classField("SleepT", &SleepT)
        .classField("PhoneT", &PhoneT);
}

}  // namespace challenges
