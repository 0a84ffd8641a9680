#pragma once

#include <optional>
#include <string_view>

namespace core {
class Engine;
class Prefs;
struct TextLabel;
}  // namespace core

namespace frontend {

enum class Language { Korean, English };

// A device language as the platform reports it ("ko", "ko_KR.UTF-8", "ko-KR", "en", ...):
// Korean when it starts with "ko", English for everything else.
bool isKoreanDevice(std::string_view deviceLanguage);

// Which of its two texts a label gets from the class-wide flag and the stored choice: the
// Korean pass when either reads 0, then the English pass when either reads 1, so English wins
// when either is 1. Nothing when neither pass applies (values other than 0 and 1).
std::optional<Language> byRule(int flag, int stored);
// The same from the session's flag and the store.
std::optional<Language> byRule(const core::Engine& engine);

// The stored choice alone, for labels that do not look at the flag.
std::optional<Language> byStored(const core::Prefs& prefs);
// The flag alone, for labels that do not look at the store.
std::optional<Language> byFlag(const core::Engine& engine);

struct LocalText {
    std::string_view korean;
    std::string_view english;
    std::string_view in(Language l) const { return l == Language::Korean ? korean : english; }
};

// Writes the text of the given language; a missing label or no language leaves it be.
void fill(core::TextLabel* label, std::optional<Language> language, LocalText text);

}  // namespace frontend
