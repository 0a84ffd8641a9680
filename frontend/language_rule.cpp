#include "frontend/language_rule.h"

#include "core/parts.h"
#include "core/prefs.h"
#include "rules/language_rule.h"
#include "save/keys.h"
#include "state/game_state.h"

namespace frontend {

bool isKoreanDevice(std::string_view deviceLanguage) {
    return deviceLanguage.substr(0, 2) == "ko";
}

std::optional<Language> byRule(int flag, int stored) {
    const rules::LanguagePasses p = rules::languagePasses(flag, stored);
    std::optional<Language> result;
    if (p.korean) result = Language::Korean;
    if (p.english) result = Language::English;
    return result;
}

std::optional<Language> byRule(const core::Engine& engine) {
    return byRule(state::session(engine).LanguageCheck,
                  save::read(engine.prefs(), save::kLanguage));
}

namespace {

std::optional<Language> byValue(int v) {
    if (v == 0) return Language::Korean;
    if (v == 1) return Language::English;
    return std::nullopt;
}

}  // namespace

std::optional<Language> byStored(const core::Prefs& prefs) {
    return byValue(save::read(prefs, save::kLanguage));
}

std::optional<Language> byFlag(const core::Engine& engine) {
    return byValue(state::session(engine).LanguageCheck);
}

void fill(core::TextLabel* label, std::optional<Language> language, LocalText text) {
    if (label && language) label->setText(text.in(*language));
}

}  // namespace frontend
