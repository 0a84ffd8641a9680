#include "story/tutorial.h"

#include "core/engine.h"
#include "core/registry.h"
#include "save/keys.h"

namespace story {

void Tutorial::fClick() {
    // A second tap in the frame of the last one would find the key already written and send
    // a new player to the stage select instead of the day.
    if (leaving_) return;
    if (cnt > 0) {
        const int page = 9 - cnt;
        const core::ObjectRef* pages[] = {&time,  &hunger, &stress, &study, &yes,
                                          &phone, &game,   &doodle, &sleep};
        for (int i = 0; i < 9; ++i)
            core::setActive(*pages[i], i == page);
        --cnt;
        return;
    }
    leaving_ = true;
    core::Prefs& prefs = engine().prefs();
    if (save::read(prefs, save::kTutorial) != 0) {
        engine().loadScene("StageSelect");
    } else {
        save::write(prefs, save::kTutorial, 1);
        engine().loadScene("InGame");
    }
}

void Tutorial::onDestroy() {
    if (enginePtr()) engine().resources().releaseUnused();
}

void Tutorial::describe(core::Registry& registry) {
    registry.add<Tutorial>("Tutorial")
        .field("time", &Tutorial::time)
        .field("hunger", &Tutorial::hunger)
        .field("stress", &Tutorial::stress)
        .field("study", &Tutorial::study)
        .field("yes", &Tutorial::yes)
        .field("phone", &Tutorial::phone)
        .field("game", &Tutorial::game)
        .field("doodle", &Tutorial::doodle)
        .field("sleep", &Tutorial::sleep)
        .state("cnt", &Tutorial::cnt)
        .method("buttonclick", &Tutorial::buttonclick);
}

}  // namespace story
