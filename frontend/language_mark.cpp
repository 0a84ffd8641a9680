#include "frontend/language_mark.h"

#include "core/engine.h"
#include "core/registry.h"
#include "frontend/language_rule.h"

namespace frontend {

void LanguageMark::update() {
    auto chosen = byRule(engine());
    core::setActive(korean, chosen == Language::Korean);
    core::setActive(english, chosen == Language::English);
}

void LanguageMark::describe(core::Registry& registry) {
    registry.add<LanguageMark>("LanguageMark")
        .field("korean", &LanguageMark::korean)
        .field("english", &LanguageMark::english);
}

}  // namespace frontend
