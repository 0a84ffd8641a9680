#include "challenges/scan_chall.h"

#include <cmath>
#include <string>

#include "challenges/catalogue.h"
#include "challenges/challenge_score.h"
#include "core/engine.h"
#include "core/registry.h"
#include "game/game_manager.h"
#include "game/progress.h"
#include "save/keys.h"
#include "services/game_services.h"
#include "state/game_state.h"
#include "state/gpgs_ids.h"

namespace challenges {

namespace {

constexpr std::string_view kComplete = "100%";

// Computed in 32-bit reals, neither cut nor capped: the service learns 200 for twice the time.
double timeProgress(const core::Prefs& prefs, save::RealKey key, float target) {
    return static_cast<double>(save::read(prefs, key) / target * 100.0f);
}

}  // namespace

void ScanChall::report() {
    const core::Prefs& prefs = engine().prefs();
    core::GameServicesClient& services = engine().services();
    const state::GPGSIds& G = state::gpgsIds(engine());
    const state::SessionState& S = state::session(engine());
    services.reportProgress(G.achievement_studying,
                            timeProgress(prefs, save::kStudyTime, S.StudyT));
    services.reportProgress(G.achievement_computer, timeProgress(prefs, save::kComTime, S.ComT));
    services.reportProgress(G.achievement_pone, timeProgress(prefs, save::kPhoneTime, S.PhoneT));
    services.reportProgress(G.achievement_zzz, timeProgress(prefs, save::kSleepTime, S.SleepT));
    services.reportProgress(G.achievement_drawing, timeProgress(prefs, save::kDrawTime, S.DrawT));
    services.reportProgress(
        G.achievement_daddy,
        game::countProgress(save::read(prefs, save::kFatherGameOver), S.Father));
    services.reportProgress(G.achievement_dog,
                            game::countProgress(save::read(prefs, save::kDogVisit), S.Dog));
}

void ScanChall::start() {
    report();
    const core::Prefs& prefs = engine().prefs();
    int completed = 0;
    core::Object* list = NoClearList.get();
    for (int i = 0; list && i < list->childCount(); ++i) {
        core::Object* item = list->child(i);
        const Challenge* c = challengeOfItem(item->name());
        if (!c) continue;
        temp.reset(item);
        Rate.reset(item->child("AchievementRate"));
        core::TextLabel* rate = Rate.get();
        if (!rate) continue;
        switch (c->measure) {
            case Measure::Stage:
                if (save::read(prefs, save::stageClear(c->stage)) == save::kClearValue)
                    rate->setText(kComplete);
                if (rate->text == kComplete) ++completed;
                continue;
            case Measure::WholeSeconds:
                Calrate = std::trunc(save::read(prefs, c->seconds)) /
                          state::session(engine()).*c->secondsTarget * 100.0f;
                break;
            case Measure::Seconds:
                Calrate = save::read(prefs, c->seconds) /
                          state::session(engine()).*c->secondsTarget * 100.0f;
                break;
            case Measure::Count:
                Calrate = static_cast<float>(save::read(prefs, c->count)) /
                          static_cast<float>(state::session(engine()).*c->countTarget) * 100.0f;
                break;
        }
        if (writeRate()) ++completed;
    }
    if (save::read(prefs, save::kClearCount) == completed) {
        core::setActive(CheckCall, false);
    } else {
        save::write(engine().prefs(), save::kClearCount, completed);
        core::setActive(CheckCall, true);
    }
}

bool ScanChall::writeRate() {
    // A target of 0 (a tuning mistake) divides to infinity or to nothing at all.
    float whole = std::isnan(Calrate) ? 0.0f : std::trunc(Calrate);
    if (whole > 100.0f) whole = 100.0f;
    core::TextLabel* rate = Rate.get();
    rate->setText(std::to_string(static_cast<int>(whole)) + "%");
    return rate->text == kComplete;
}

void ScanChall::describe(core::Registry& registry) {
    registry.add<ScanChall>("ScanChall")
        .field("NoClearList", &ScanChall::NoClearList)
        .field("CheckCall", &ScanChall::CheckCall)
        .state("temp", &ScanChall::temp)
        .state("Rate", &ScanChall::Rate)
        .state("Calrate", &ScanChall::Calrate);
}

}  // namespace challenges
