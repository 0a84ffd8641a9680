/*
 * Combines a flag looked up by name in the registry with the stored language choice; a missing
 * type or field leaves the flag at 0.
 */
#include "challenges/language.h"

#include "core/engine.h"
#include "core/registry.h"
#include "save/keys.h"

namespace challenges {

LanguagePick languagePick(const core::Engine& engine) {
    int flag = 0;
    const core::TypeInfo* t = engine.registry().type("LanguageOption");
    if (const core::ClassFieldInfo* f = t ? t->classField("LanguageCheck") : nullptr) {
        core::Value v = f->get();
        if (const auto* i = std::get_if<std::int64_t>(&v)) flag = static_cast<int>(*i);
    }
    const int stored = save::read(engine.prefs(), save::kLanguage);
    // Flag 0 with stored 1 sets both members; 2 in both places sets neither.
    return {flag == 0 || stored == 0, flag == 1 || stored == 1};
}

}  // namespace challenges
