#include "story/language.h"

#include <cstdint>
#include <variant>

#include "core/engine.h"
#include "core/registry.h"
#include "save/keys.h"

namespace story {

namespace {

int languageFlag(const core::Engine& engine) {
    const core::TypeInfo* t = engine.registry().type("LanguageOption");
    const core::ClassFieldInfo* f = t ? t->classField("LanguageCheck") : nullptr;
    if (!f) return 0;
    core::Value v = f->get();
    const auto* i = std::get_if<std::int64_t>(&v);
    return i ? static_cast<int>(*i) : 0;
}

}  // namespace

LanguagePasses languagePasses(core::Engine& engine) {
    const int flag = languageFlag(engine);
    const int stored = save::read(engine.prefs(), save::kLanguage);
    return {flag == 0 || stored == 0, flag == 1 || stored == 1};
}

}  // namespace story
