/*
 * Times what the boy is doing and adds the seconds to that activity's stored total. A frame update
 * first takes a pause out of the open stint, then books the day's end if it has come, then follows
 * the current activity. Open flags and clock times live in the shared day and session states,
 * while cnt and recordedActivity_ tell whether the open stint has a start of its own. The cal flag
 * keeps a day's end from being booked twice.
 */
#include "challenges/challenge_score.h"

#include <algorithm>
#include <array>

#include "core/engine.h"
#include "core/registry.h"
#include "game/ended_day.h"
#include "game/game_manager.h"
#include "save/keys.h"
#include "state/game_state.h"

namespace challenges {

namespace {

using game::PlayingState;

// Points to what belongs to one activity, so the same code serves all five: its open flag in the
// day state, its clock times in the session and the key of its total.
struct Activity {
    bool state::DayState::*open;
    float state::SessionState::*start;
    float state::SessionState::*end;
    save::RealKey key;
};

// Indexed by the value of the boy's activity.
const std::array<Activity, 5> kActivities{{
    {&state::DayState::com, &state::SessionState::comTime1, &state::SessionState::comTime2,
     save::kComTime},
    {&state::DayState::phone, &state::SessionState::phoneTime1, &state::SessionState::phoneTime2,
     save::kPhoneTime},
    {&state::DayState::Csleep, &state::SessionState::sleepTime1, &state::SessionState::sleepTime2,
     save::kSleepTime},
    {&state::DayState::draw, &state::SessionState::drawTime1, &state::SessionState::drawTime2,
     save::kDrawTime},
    {&state::DayState::study, &state::SessionState::studyTime1, &state::SessionState::studyTime2,
     save::kStudyTime},
}};

// Whichever stint is looked for first: phone, computer, drawing, sleeping, studying.
constexpr std::array<int, 5> kClosingOrder{
    static_cast<int>(PlayingState::PlayingPhone), static_cast<int>(PlayingState::PlayingComputer),
    static_cast<int>(PlayingState::Drawing), static_cast<int>(PlayingState::Sleeping),
    static_cast<int>(PlayingState::Studying)};

// Gives the index in kActivities of the first open stint in closing order, or -1 if there is none.
// track() excepts the current activity to find the one that has just ended.
int firstOpen(const state::DayState& day, int except = -1) {
    for (int a : kClosingOrder)
        if (a != except && day.*kActivities[static_cast<std::size_t>(a)].open) return a;
    return -1;
}

bool dayOver(game::State s) {
    return s == game::State::Gameover || s == game::State::Clear;
}

// Held at 0 or more, so a pause end that lies before the pause start cannot move a stint's start
// back and lengthen it.
float pausedTime(const state::SessionState& session) {
    return std::max(session.pauseTime2 - session.pauseTime1, 0.0f);
}

}  // namespace

// Drops flags left from an earlier day without booking them, and clears cal so that the new day's
// end can be booked. The old clock times stay, but with recordedActivity_ at -1 they are not
// booked.
void ChallengeScore::start() {
    state::DayState& day = state::day(engine());
    for (const Activity& a : kActivities)
        day.*a.open = false;
    day.cal = false;
    cnt = 0;
    recordedActivity_ = -1;
}

void ChallengeScore::update() {
    // Has to come before booking and tracking, which would otherwise count the paused seconds as
    // activity.
    compensatePause();
    game::GameManager* gm = game::GameManager::instance(engine());
    if (!gm) return;
    if (dayOver(gm->state())) bookEndOfDay();
    track();
}

bool ChallengeScore::still() const {
    // The ended day is booked; the stint of the boy's last activity stays open and is never
    // booked again, so the frames only repeat that.
    const state::DayState& day = state::day(engine());
    game::GameManager* gm = game::GameManager::instance(engine());
    if (!gm || !dayOver(gm->state()) || !day.cal || state::session(engine()).challengepause)
        return false;
    int p = static_cast<int>(gm->playingState());
    if (p < 0 || p >= static_cast<int>(kActivities.size())) return true;
    return day.*kActivities[static_cast<std::size_t>(p)].open && cnt != 0 && firstOpen(day, p) < 0;
}

// Moves the start forward by the length of the pause. A stint begun at 10 and paused from 20 to 50
// gets the start 40; ending at 55 it books 15 seconds, the 10 before the pause and the 5 after.
void ChallengeScore::compensatePause() {
    state::SessionState& session = state::session(engine());
    if (!session.challengepause) return;
    // Only the first open stint moves: at most one is open outside the frame of a change.
    if (int a = firstOpen(state::day(engine())); a >= 0)
        session.*kActivities[static_cast<std::size_t>(a)].start += pausedTime(session);
    // Cleared even when no stint is open, so the same pause is not taken from a later one.
    session.challengepause = false;
}

void ChallengeScore::bookEndOfDay() {
    state::DayState& day = state::day(engine());
    if (day.cal) return;
    closeFirstOpen(-1);
    day.cal = true;
}

void ChallengeScore::track() {
    int p = static_cast<int>(game::GameManager::instance(engine())->playingState());
    // An activity outside the table leaves an open stint running until another of the five follows
    // or the day ends.
    if (p < 0 || p >= static_cast<int>(kActivities.size())) return;
    const Activity& now = kActivities[static_cast<std::size_t>(p)];
    state::day(engine()).*now.open = true;
    // On a change cnt is still 1, so this frame only closes the old stint and the next one records
    // the new start. Phone from 10 to 25 books 15 seconds; drawing then starts at the following
    // frame's time.
    if (cnt == 0) {
        state::session(engine()).*now.start = engine().time();
        ++cnt;
        recordedActivity_ = p;
    }
    closeFirstOpen(p);
}

bool ChallengeScore::closeFirstOpen(int except) {
    int a = firstOpen(state::day(engine()), except);
    if (a < 0) return false;
    close(a);
    return true;
}

void ChallengeScore::close(int activity) {
    const Activity& a = kActivities[static_cast<std::size_t>(activity)];
    state::SessionState& session = state::session(engine());
    float& end = session.*a.end;
    const float start = session.*a.start;
    end = engine().time();
    // A stint whose start was never recorded (the activity changed twice in two frames) holds
    // an older stint's start: booking it would count that one's time again.
    if (activity == recordedActivity_ && end > start)
        save::addTo(engine().prefs(), a.key, end - start);
    state::day(engine()).*a.open = false;
    cnt = 0;
    recordedActivity_ = -1;
}

// A day that is not over is left alone, so hiding the object midway keeps the stint open.
void ChallengeScore::onDisable() {
    if (state::day(engine()).cal || !enginePtr()) return;
    game::GameManager* gm = game::GameManager::instance(engine());
    if (gm && dayOver(gm->state())) bookEndOfDay();
}

void ChallengeScore::onDestroy() {
    state::DayState& day = state::day(engine());
    // Only what a day's end or a pause cut is booked: a stint still open when the program
    // ends never finished.
    if (day.cal || recordedActivity_ < 0 || engine().shuttingDown()) return;
    const Activity& a = kActivities[static_cast<std::size_t>(recordedActivity_)];
    if (!(day.*a.open)) return;
    // Left from the open pause menu: the stint ends where the pause began.
    state::SessionState& session = state::session(engine());
    const float start = session.*a.start;
    float end = engine().time();
    // A stint begun at 100, paused at 130 and left at 170 books 30 seconds. A pause from before
    // the start belongs to an earlier stint and does not cut this one.
    if (session.challengepause && session.pauseTime1 >= start)
        end = std::min(end, session.pauseTime1);
    session.*a.end = end;
    if (end > start) save::addTo(engine().prefs(), a.key, end - start);
    day.*a.open = false;
    cnt = 0;
    recordedActivity_ = -1;
}

// Only cnt is the object's own; the rest are values of the shared session and day states. StudyT,
// ComT, DrawT, SleepT and PhoneT are the targets the catalogue divides by.
void ChallengeScore::describe(core::Registry& registry) {
    registry.add<ChallengeScore>("ChallengeScore")
        .state("cnt", &ChallengeScore::cnt)
        .classField("phoneTime1", &state::SessionState::phoneTime1)
        .classField("phoneTime2", &state::SessionState::phoneTime2)
        .classField("comTime1", &state::SessionState::comTime1)
        .classField("comTime2", &state::SessionState::comTime2)
        .classField("drawTime1", &state::SessionState::drawTime1)
        .classField("drawTime2", &state::SessionState::drawTime2)
        .classField("studyTime1", &state::SessionState::studyTime1)
        .classField("studyTime2", &state::SessionState::studyTime2)
        .classField("sleepTime1", &state::SessionState::sleepTime1)
        .classField("sleepTime2", &state::SessionState::sleepTime2)
        .classField("phone", &state::DayState::phone)
        .classField("com", &state::DayState::com)
        .classField("draw", &state::DayState::draw)
        .classField("study", &state::DayState::study)
        .classField("Csleep", &state::DayState::Csleep)
        .classField("cal", &state::DayState::cal)
        .classField("StudyT", &state::SessionState::StudyT)
        .classField("ComT", &state::SessionState::ComT)
        .classField("DrawT", &state::SessionState::DrawT)
        .classField("SleepT", &state::SessionState::SleepT)
        .classField("PhoneT", &state::SessionState::PhoneT);
}

}  // namespace challenges
