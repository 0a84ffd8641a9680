// The shipped in-game scene wires the gauges, side events and pause menu the way their rules
// expect: the pause stops everything that keeps time, the mosquito that is caught is the one that
// buzzes, and the button lists start with the phone.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "app/session/session.h"
#include "game/playing_type.h"
#include "state/game_state.h"
#include "tests/game_session.h"
#include "tests/systems_fixture.h"

namespace {

using game::Playing;
using game::PlayingType;

// Loads the in-game scene into a fresh session for each test and compares the references its
// components hold. only() fetches the single component of a type, holds() and kind() examine list
// entries, and the tests then check that components which must cooperate point at the same
// objects. Nothing is played beyond the one frame run after loading, so a failure here points to
// the wiring rather than to timing.
class SystemsScene : public ::testing::Test {
  protected:
    // The stage is chosen before loading so that the scene comes up with it, and one frame is run
    // before a test looks at the objects.
    SystemsScene() : session_(options()) {
        state::session(engine()).stageDifficulty = 5;
        engine().loadSceneNow("InGame");
        session_.step();
    }

    // Static because the constructor calls it while session_ is still to be built.
    static app::SessionOptions options() { return testing_support::gameSessionOptions(); }
    core::Engine& engine() { return session_.engine(); }
    template <class C>
    C& only() {
        // Gathers matches over the components of the visited objects; dynamic_cast also accepts
        // derived classes. A second match is reported and the first still returned, while no match
        // has to throw, as there is nothing to refer to.
        std::vector<C*> found;
        engine().visitAll([&](core::Object& o) {
            for (auto& c : o.components())
                if (auto* p = dynamic_cast<C*>(c.get())) found.push_back(p);
            return true;
        });
        // EXPECT rather than ASSERT, because a failing ASSERT returns without a value, which a
        // function returning a reference cannot do.
        EXPECT_EQ(found.size(), 1u);
        if (found.empty()) throw std::runtime_error("missing component");
        return *found.front();
    }
    // Compares identity, so a different object with the same name does not count.
    static bool holds(const std::vector<core::ObjectRef>& list, const core::Object* o) {
        return std::any_of(list.begin(), list.end(), [&](auto& r) { return r.get() == o; });
    }
    // The kind of an in-game button; -1 for an object that is none.
    static Playing kind(const core::ObjectRef& r) {
        // An empty reference and an object without PlayingType give the same answer, so callers
        // can pass list entries unchecked.
        auto* p = r ? r->get<PlayingType>() : nullptr;
        return p ? p->playingType : static_cast<Playing>(-1);
    }

    app::Session session_;
};

TEST_F(SystemsScene, ThePauseHidesEveryObjectThatKeepsTimeTheGameManagerFirst) {
    auto& pause = only<systems::GameSystemPause>();
    ASSERT_FALSE(pause.system.empty());
    EXPECT_EQ(pause.system.front().get(), &only<game::GameManager>().object());
    // A keeper left out of the list would go on running behind the open menu.
    for (core::Object* keeper :
         {&only<game::GameManager>().object(), &only<systems::TimeSystem>().object(),
          &only<systems::StressUI>().object(), &only<systems::Hungry>().object(),
          &only<systems::Angry>().object(), &only<systems::Laughing>().object(),
          &only<systems::Snack>().object(), &only<systems::Mosquito>().object()})
        EXPECT_TRUE(holds(pause.system, keeper)) << keeper->path();
    // The clock's challenge statistics stand still with the rest.
    EXPECT_TRUE(holds(pause.system, only<systems::TimeSystem>().ChallengSystem.get()));
    EXPECT_EQ(pause.me.get(), &pause.object());
    // The menu must hide the very objects the two spawners show; with a different one, an item
    // could stay up during the pause.
    EXPECT_EQ(pause.mos.get(), only<systems::Mosquito>().mos.get());
    EXPECT_EQ(pause.snack.get(), only<systems::Snack>().snack.get());
}

TEST_F(SystemsScene, ThePauseHidesEveryGameplayButtonPhoneFirstButNotThoseOfPromptsAndPanels) {
    auto& pause = only<systems::GameSystemPause>();
    ASSERT_FALSE(pause.button.empty());
    EXPECT_EQ(pause.button.front().get(), only<game::GameManager>().PlayingPhoneButton.get());
    std::vector<Playing> kinds;
    // Collects the kinds once, so both searches below go by what a button does, not by its name or
    // place.
    for (auto& b : pause.button)
        kinds.push_back(kind(b));
    for (Playing p : {Playing::PlayingComputer, Playing::PlayingPhone, Playing::Drawing,
                      Playing::Sleeping, Playing::Studying, Playing::Answer, Playing::Pause})
        EXPECT_NE(std::find(kinds.begin(), kinds.end(), p), kinds.end()) << static_cast<int>(p);
    // Continue shows every entry: the meal prompt's and the end of the day's must not be here.
    for (Playing p : {Playing::Yes, Playing::No, Playing::Retry, Playing::NextStage,
                      Playing::Continue, Playing::GoToMain})
        EXPECT_EQ(std::find(kinds.begin(), kinds.end(), p), kinds.end()) << static_cast<int>(p);
    // These three are fields of their own, apart from the list above; note that Restart carries
    // the kind Retry.
    EXPECT_EQ(pause.Continue.get(), engine().findPath("Canvas/PauseMenu/Continue"));
    EXPECT_EQ(kind(pause.Continue), Playing::Continue);
    EXPECT_EQ(kind(pause.Main), Playing::GoToMain);
    EXPECT_EQ(kind(pause.Restart), Playing::Retry);
}

TEST_F(SystemsScene, AFoodComaTakesTheClocksSixActionButtonsPhoneFirst) {
    auto& hungry = only<systems::Hungry>();
    auto& clock = only<systems::TimeSystem>();
    // Stops the test on a wrong size, because the loop below indexes six entries.
    ASSERT_EQ(hungry.button.size(), 6u);
    // Demands the same object at the same index, not just the same set of buttons.
    for (std::size_t i = 0; i < 6; ++i)
        EXPECT_EQ(hungry.button[i].get(), clock.button[i].get());
    EXPECT_EQ(kind(hungry.button[0]), Playing::PlayingPhone);
}

TEST_F(SystemsScene, TheCaughtMosquitoIsTheOneThatBuzzes) {
    auto& mosquito = only<systems::Mosquito>();
    auto& sprite = only<systems::MosquitoSprite>();
    // Three routes to the mosquito have to agree: the object carrying the sprite, the one the
    // spawner shows and the one the sprite refers to. Otherwise a catch could act on an object
    // other than the visible one.
    EXPECT_EQ(&sprite.object(), mosquito.mos.get());
    EXPECT_EQ(sprite.mos.get(), mosquito.mos.get());
    EXPECT_EQ(sprite.mosAudio.get(), mosquito.MosquitoAudio.get());
    // Without a touch area on it, no touch could catch the mosquito.
    EXPECT_NE(mosquito.mos->touch(), nullptr);
    EXPECT_EQ(mosquito.mos->space, core::Space::World);
}

TEST_F(SystemsScene, TheDanceSitsOnTheFatherAndTheSnackOnItsItem) {
    auto& dance = only<systems::FatherEvent>();
    EXPECT_EQ(dance.father.get(), &dance.object());
    EXPECT_EQ(dance.father.get(), only<game::GameManager>().FatherEvent.get());
    // Both hold the same music source, so what one does to it the other finds.
    EXPECT_EQ(dance.backgroundMusic.get(), only<game::GameManager>().backgroundAudio.get());
    auto& item = only<systems::SnackItem>();
    EXPECT_EQ(item.snack.get(), &item.object());
    EXPECT_EQ(only<systems::Snack>().snack.get(), &item.object());
    // The item takes touches itself, so the touch area must be on the object the spawner shows.
    EXPECT_NE(item.object().touch(), nullptr);
}

TEST_F(SystemsScene, TheGaugesAreTheBarsTheButtonsAndTheGameManagerShow) {
    auto& gm = only<game::GameManager>();
    // The gauge components hold sliders and the game manager holds objects, so object() is needed
    // to compare the two.
    EXPECT_EQ(only<systems::Angry>().angry.object(), gm.angrySlider.get());
    EXPECT_EQ(only<systems::Laughing>().laughing.object(), gm.laughingSlider.get());
    auto& clock = only<systems::TimeSystem>();
    // The clock refers to whole objects, not components, so each has to be the one that carries
    // the component; a stray object would leave the real gauge or spawner out of its reach.
    EXPECT_EQ(&only<systems::StressUI>().object(), clock.stressUI.get());
    EXPECT_EQ(&only<systems::Hungry>().object(), clock.hungrySystem.get());
    EXPECT_EQ(&only<systems::Angry>().object(), clock.AngrySystem.get());
    EXPECT_EQ(&only<systems::Laughing>().object(), clock.LaughingSystem.get());
    EXPECT_EQ(&only<systems::Snack>().object(), clock.SnackSystem.get());
    EXPECT_EQ(&only<systems::Mosquito>().object(), clock.MosquitoSystem.get());
}

}  // namespace
