#include "frontend/language_option.h"

#include "core/engine.h"
#include "core/registry.h"
#include "frontend/language_rule.h"
#include "save/keys.h"
#include "state/game_state.h"

namespace frontend {

namespace {

// What the language buttons write into the infinite-mode button. The English lock note says it
// differently from the one the note fills itself with; both are the game's own wording.
constexpr LocalText kHigh{"5 스테이지\n클리어 시 해금!", "UNLOCKED AFTER STAGE 5"};
constexpr LocalText kLow{"무한모드 + 랭킹", "Infinite Mode\nRanking"};
constexpr LocalText kST{"\n무한모드", "\nINFINITE"};

}  // namespace

void LanguageOption::start() {
    localLanguage = engine().systemLanguage();
    state::session(engine()).LanguageCheck = isKoreanDevice(localLanguage) ? 0 : 1;
}

void LanguageOption::buttonclickkor() {
    fClick();
}

void LanguageOption::buttonclickeng() {
    gClick();
}

void LanguageOption::fClick() {
    choose(0);
}

void LanguageOption::gClick() {
    choose(1);
}

void LanguageOption::choose(int language) {
    state::session(engine()).LanguageCheck = language;
    save::write(engine().prefs(), save::kLanguage, language);
    Language l = language == 0 ? Language::Korean : Language::English;
    fill(high.get(), l, kHigh);
    fill(low.get(), l, kLow);
    fill(ST.get(), l, kST);
}

void LanguageOption::describe(core::Registry& registry) {
    registry.add<LanguageOption>("LanguageOption")
        .field("high", &LanguageOption::high)
        .optional()
        .field("low", &LanguageOption::low)
        .optional()
        .field("ST", &LanguageOption::ST)
        .optional()
        .state("localLanguage", &LanguageOption::localLanguage)
        .classField("LanguageCheck", &state::SessionState::LanguageCheck)
        .method("buttonclickkor", &LanguageOption::buttonclickkor)
        .method("buttonclickeng", &LanguageOption::buttonclickeng);
}

}  // namespace frontend
