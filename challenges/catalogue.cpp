/*
 * Holds the fixed table of challenges and measures the player's progress against it. Three small
 * builders shape the rows, for stages, times and counts, and a row says where its stored value and
 * its target lie instead of holding them. The measuring functions read the stored value from the
 * preferences and follow the row's pointer into the session for the target. Nothing is cached or
 * written here, so a changed total or target counts at the next call.
 */
#include "challenges/catalogue.h"

#include <cmath>

#include "challenges/challenge_score.h"
#include "core/prefs.h"
#include "game/game_manager.h"
#include "game/playing_type.h"
#include "game/progress.h"
#include "state/gpgs_ids.h"

namespace challenges {

namespace {

using game::GameManager;
using game::PlayingType;
using G = state::GPGSIds;

// Fills the time key of stage and count rows, which have no stored seconds. The measuring
// functions choose by measure first, so they do not read it there.
constexpr save::RealKey kNoSeconds{"", 0.0f};
constexpr save::IntKey kNoCount{"", 0};

// Both target pointers stay null in a stage row, so the measure has to be checked before either is
// followed.
constexpr Challenge stage(std::string_view item, int n, std::string state::GPGSIds::*id,
                          std::string_view ko, std::string_view en, std::string_view reqKo,
                          std::string_view reqEn) {
    return {item, Measure::Stage, n,     kNoSeconds, nullptr, kNoCount, nullptr, id, ko,
            en,   reqKo,          reqEn, false};
}

// Takes the measure from the caller because times come in two kinds, whole seconds and seconds
// with a fraction. Time rows are all marked as reported by the screen.
constexpr Challenge time(std::string_view item, Measure m, save::RealKey key,
                         float state::SessionState::*target, std::string state::GPGSIds::*id,
                         std::string_view ko, std::string_view en, std::string_view reqKo,
                         std::string_view reqEn) {
    return {item, m, 0, key, target, kNoCount, nullptr, id, ko, en, reqKo, reqEn, true};
}

// A count row stays out of the screen's reports unless its last argument asks for them, as in
// Father and Dog.
constexpr Challenge count(std::string_view item, save::IntKey key, int state::SessionState::*target,
                          std::string state::GPGSIds::*id, std::string_view ko, std::string_view en,
                          std::string_view reqKo, std::string_view reqEn,
                          bool reportedByScreen = false) {
    return {item, Measure::Count, 0,     kNoSeconds,      nullptr, key, target, id, ko,
            en,   reqKo,          reqEn, reportedByScreen};
}

// The order carries meaning: ChallengeLocal pairs index 0 with Content1 and Req1, so moving a row
// moves its texts to other labels.
const std::array<Challenge, kChallengeCount> kCatalogue{{
    stage("stage1clear", 1, &G::achievement_stage1_clear, "맛보기에 불과하다...",
          "It's just a start...", "스테이지1 클리어", "Stage1 Clear"),
    stage("stage2clear", 2, &G::achievement_stage2_clear, "어느정도 익숙해졌어!",
          "I think I got used to this!", "스테이지2 클리어", "Stage2 Clear"),
    stage("stage3clear", 3, &G::achievement_stage3_clear, "좀 놀 줄 아는 사람",
          "Good at Pretending", "스테이지3 클리어", "Stage3 Clear"),
    stage("stage4clear", 4, &G::achievement_stage4_clear, "프로 몰래놀러", "Pro Disguiser",
          "스테이지4 클리어", "Stage4 Clear"),
    stage("stage5clear", 5, &G::achievement_stage5_clear, "마스터 몰래놀러", "Master Disguiser",
          "스테이지5 클리어", "Stage5 Clear"),
    stage("stage6clear", 6, &G::achievement_stage6_clear, "그랜드마스터 몰래놀러",
          "Grandmaster Disguiser", "스테이지6 클리어", "Stage6 Clear"),
    stage("stage7clear", 7, &G::achievement_stage7_clear, "올해 최고의 불효자",
          "the Baddest Boy in the world", "스테이지7 클리어", "Stage7 Clear"),
    time("Draw", Measure::Seconds, save::kDrawTime, &state::SessionState::DrawT,
         &G::achievement_drawing, "화가로 전직했다.", "Became an artist", "n분 동안 그림",
         "Doodled for n minutes"),
    time("Computer", Measure::WholeSeconds, save::kComTime, &state::SessionState::ComT,
         &G::achievement_computer, "스트리머로 전직했다. 크크루크크",
         "Became a game streamer. LUL!", "n분 동안 게임", "Played computer games for n minutes"),
    time("Phone", Measure::WholeSeconds, save::kPhoneTime, &state::SessionState::PhoneT,
         &G::achievement_pone, "뉴튜버로 전직했다. 몰래TV 꾸독!", "Became a Newtuber. Thumbs up!",
         "n분 동안 핸드폰", "Watched smartphone for n minutes"),
    time("Zzz", Measure::WholeSeconds, save::kSleepTime, &state::SessionState::SleepT,
         &G::achievement_zzz, "모든 것은 꿈이었나...", "It was only just a dream...",
         "n분 동안 잠자기", "Slept for n minutes"),
    time("study", Measure::WholeSeconds, save::kStudyTime, &state::SessionState::StudyT,
         &G::achievement_studying, "공부의 노예", "Addicted to studying", "n분 동안 공...부..를..",
         "Studied for n minutes"),
    count("Yummy", save::kMeal, &state::SessionState::eatmeal, &G::achievement_yummy, "꺼--억",
          "BURRRRP", "n번 밥 먹기", "Joined mealtime for n times"),
    count("Starve", save::kNoMeal, &state::SessionState::starve, &G::achievement_pro_starver,
          "프로 다이어터", "Pro Dieter", "n번 밥 거르기", "Didn't join mealtime n times"),
    count("Father", save::kFatherGameOver, &state::SessionState::Father, &G::achievement_daddy,
          "아빠의 땐스에 현혹되어 버렸다.", "I became fascinated by his DAAANCE",
          "아빠한테 게임오버 n번", "n times Game over by dad", true),
    count("Fruits", save::kEatFruit, &state::SessionState::Fruit, &G::achievement_fruits,
          "몸에 좋은 과일", "Healthy, healthy Fruits", "과일 먹기 n번", "n Times Fruit events"),
    count("Warning", save::kWarning, &state::SessionState::Warning,
          &G::achievement_my_phone_was_stolen, "핸드폰 없이 어떻게 살아?!",
          "How can I live without phone?!", "핸드폰 뺏기기 n번",
          "Got your smartphone taken away n times"),
    count("Dog", save::kDogVisit, &state::SessionState::Dog, &G::achievement_dog,
          "멍멍멍왈왈왈컹컹컹", "WOOOOOOOOOOF!", "멍멍이 등장 n번 멍!", "Puppy showed up n times",
          true),
}};

}  // namespace

const std::array<Challenge, kChallengeCount>& catalogue() {
    return kCatalogue;
}

// Names are compared exactly, case included: "study" is found, "Study" is not. The pointer leads
// into the constant table and stays valid while the program runs.
const Challenge* challengeOfItem(std::string_view item) {
    for (const Challenge& c : kCatalogue)
        if (c.item == item) return &c;
    return nullptr;
}

float rateOf(const Challenge& c, const core::Prefs& prefs, const state::SessionState& session) {
    switch (c.measure) {
        case Measure::Stage:
            return 0.0f;
        case Measure::WholeSeconds:
            // The total is cut before the division: 30.9 stored seconds against a target of 60
            // give 30 / 60, a rate of 50, where Measure::Seconds would give 51.5.
            return std::trunc(save::read(prefs, c.seconds)) / session.*c.secondsTarget * 100.0f;
        case Measure::Seconds:
            return save::read(prefs, c.seconds) / session.*c.secondsTarget * 100.0f;
        case Measure::Count:
            // Both sides become floats first, since integer division would turn 3 of 4 into 0
            // instead of 75 percent.
            return static_cast<float>(save::read(prefs, c.count)) /
                   static_cast<float>(session.*c.countTarget) * 100.0f;
    }
    return 0.0f;
}

bool isComplete(const Challenge& c, const core::Prefs& prefs, const state::SessionState& session) {
    // Stages are settled before the rate is asked for, because rateOf gives 0 for them and they
    // would never count as done.
    if (c.measure == Measure::Stage)
        return save::read(prefs, save::stageClear(c.stage)) == save::kClearValue;
    // A target of 0 (a tuning mistake) divides to infinity, which is done, or to nothing.
    const float rate = rateOf(c, prefs, session);
    // Cutting keeps 99.9 from passing as 100. A rate of 0 / 0 is not a number and counts as not
    // done.
    return !std::isnan(rate) && std::trunc(rate) >= 100.0f;
}

double reportedProgress(const Challenge& c, const core::Prefs& prefs,
                        const state::SessionState& session) {
    // Computed in 32-bit reals, neither cut nor capped: the service learns 200 for twice the
    // time; a count only in whole multiples of its target.
    if (c.measure == Measure::Count)
        return game::countProgress(save::read(prefs, c.count), session.*c.countTarget);
    if (c.measure == Measure::Stage) return 0.0;
    // Both time measures keep their fraction here, unlike in rateOf: 30.9 of 60 is reported as
    // 51.5 even where rateOf gives 50. Widening to double comes last, so the value keeps its
    // 32-bit rounding.
    return static_cast<double>(save::read(prefs, c.seconds) / session.*c.secondsTarget * 100.0f);
}

}  // namespace challenges
