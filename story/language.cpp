/*
 * Feeds the session's language flag and the stored choice to the shared rule and repacks its
 * answer for the story code.
 */
#include "story/language.h"

#include "core/engine.h"
#include "rules/language_rule.h"
#include "save/keys.h"
#include "state/game_state.h"

namespace story {

LanguagePasses languagePasses(core::Engine& engine) {
    const rules::LanguagePasses p = rules::languagePasses(
        state::session(engine).LanguageCheck, save::read(engine.prefs(), save::kLanguage));
    return {p.korean, p.english};
}

}  // namespace story
