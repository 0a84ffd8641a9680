#include "story/language.h"

#include "core/engine.h"
#include "frontend/language_option.h"
#include "save/keys.h"

namespace story {

LanguagePasses languagePasses(core::Engine& engine) {
    const int flag = frontend::LanguageOption::LanguageCheck;
    const int stored = save::read(engine.prefs(), save::kLanguage);
    return {flag == 0 || stored == 0, flag == 1 || stored == 1};
}

}  // namespace story
