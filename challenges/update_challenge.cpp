#include "challenges/update_challenge.h"

#include "challenges/catalogue.h"
#include "core/engine.h"
#include "core/registry.h"
#include "state/game_state.h"

namespace challenges {

namespace {

void showChild(core::Object& item, std::string_view name, bool on) {
    if (core::Object* c = item.child(name)) c->setActive(on);
}

}  // namespace

void UpdateChallenge::UpdateChall() {
    core::Object* open = NoClearList.get();
    core::Object* clear = ClearList.get();
    if (!open || !clear) return;
    int index = 0;
    while (index < open->childCount()) {
        core::Object* item = open->child(index);
        temp.reset(item);
        Rate.reset(item->child("AchievementRate"));
        // Done by the numbers, as the rate pass counted it, not by what its label reads.
        const Challenge* c = challengeOfItem(item->name());
        if (!c || !Rate || !isComplete(*c, engine().prefs(), state::session(engine()))) {
            ++index;
            continue;
        }
        // The next item now sits at this index.
        item->setParent(clear);
        showChild(*item, "???", false);
        showChild(*item, "contents", true);
        showChild(*item, "Callimg", true);
        showChild(*clear->child(clear->childCount() - 1), "clear", true);
    }
}

void UpdateChallenge::describe(core::Registry& registry) {
    registry.add<UpdateChallenge>("UpdateChallenge")
        .field("ClearList", &UpdateChallenge::ClearList)
        .field("NoClearList", &UpdateChallenge::NoClearList)
        .state("temp", &UpdateChallenge::temp)
        .state("Rate", &UpdateChallenge::Rate)
        .method("UpdateChall", &UpdateChallenge::UpdateChall);
}

}  // namespace challenges
