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

}  // namespace

void ScanChall::report() {
    const core::Prefs& prefs = engine().prefs();
    core::GameServicesClient& services = engine().services();
    const state::GPGSIds& ids = state::gpgsIds(engine());
    const state::SessionState& session = state::session(engine());
    for (const Challenge& c : catalogue())
        if (c.reportedByScreen)
            services.reportProgress(ids.*c.achievement, reportedProgress(c, prefs, session));
}

void ScanChall::start() {
    report();
    const core::Prefs& prefs = engine().prefs();
    const state::SessionState& session = state::session(engine());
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
        // Completion is the numbers', whatever a label reads.
        const bool complete = isComplete(*c, prefs, session);
        if (c->measure == Measure::Stage) {
            if (complete) rate->setText(kComplete);
        } else {
            Calrate = rateOf(*c, prefs, session);
            writeRate();
        }
        if (complete) ++completed;
    }
    if (save::read(prefs, save::kClearCount) == completed) {
        core::setActive(CheckCall, false);
    } else {
        save::write(engine().prefs(), save::kClearCount, completed);
        core::setActive(CheckCall, true);
    }
}

void ScanChall::writeRate() {
    // A target of 0 (a tuning mistake) divides to infinity or to nothing at all.
    float whole = std::isnan(Calrate) ? 0.0f : std::trunc(Calrate);
    if (whole > 100.0f) whole = 100.0f;
    core::TextLabel* rate = Rate.get();
    rate->setText(std::to_string(static_cast<int>(whole)) + "%");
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
