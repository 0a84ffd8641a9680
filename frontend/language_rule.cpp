#include "frontend/language_rule.h"

#include "core/parts.h"
#include "core/prefs.h"
#include "frontend/language_option.h"
#include "save/keys.h"

namespace frontend {

bool isKoreanDevice(std::string_view deviceLanguage) {
    return deviceLanguage.substr(0, 2) == "ko";
}

std::optional<Language> byRule(int flag, int stored) {
    std::optional<Language> result;
    if (flag == 0 || stored == 0) result = Language::Korean;
    if (flag == 1 || stored == 1) result = Language::English;
    return result;
}

std::optional<Language> byRule(const core::Prefs& prefs) {
    return byRule(LanguageOption::LanguageCheck, save::read(prefs, save::kLanguage));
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

std::optional<Language> byFlag() {
    return byValue(LanguageOption::LanguageCheck);
}

void fill(core::TextLabel* label, std::optional<Language> language, LocalText text) {
    if (label && language) label->setText(text.in(*language));
}

}  // namespace frontend
