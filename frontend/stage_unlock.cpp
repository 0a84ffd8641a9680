#include "frontend/stage_unlock.h"

#include "core/engine.h"
#include "core/registry.h"
#include "rules/stage_numbers.h"
#include "save/keys.h"

namespace frontend {

namespace {

void unlock(const core::ObjectRef& button, const core::SpriteName& look) {
    core::Object* b = button.get();
    if (!b) return;
    if (core::Image* image = b->image()) image->sprite = look.name;
    if (core::Object* caption = b->child("StageText")) caption->setActive(true);
}

}  // namespace

void StageUnlock::onEnable() {
    const core::Prefs& prefs = engine().prefs();
    // Stage N's clear opens the button of stage N+1, which sits at N-1 in the list; the
    // endless mode is the last entry.
    for (int stage = rules::kFirstStoryStage; stage < rules::kLastStoryStage; ++stage) {
        if (save::read(prefs, save::stageClear(stage)) != save::kClearValue) continue;
        const auto at = static_cast<std::size_t>(stage - 1);
        if (at < Stagebutton.size()) unlock(Stagebutton[at], lockImage);
        if (stage == rules::kEndlessUnlockStage && !Stagebutton.empty()) {
            const core::ObjectRef& endless = Stagebutton.back();
            unlock(endless, lockImage_IF);
            if (core::Object* b = endless.get())
                if (core::Object* note = b->child("TB")) note->setActive(false);
        }
    }
}

void StageUnlock::describe(core::Registry& registry) {
    registry.add<StageUnlock>("StageUnlock")
        .field("Stagebutton", &StageUnlock::Stagebutton)
        .atLeast(7)
        .field("lockImage", &StageUnlock::lockImage)
        .field("lockImage_IF", &StageUnlock::lockImage_IF);
}

}  // namespace frontend
