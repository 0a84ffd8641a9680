#pragma once

namespace core {
class Engine;
}

namespace challenges {

// Which texts a two-language label writes, by the game's language rule: Korean when the
// language flag or the stored choice says Korean, then English when either says English (so
// English wins when both are written). The flag is LanguageOption's; until one starts it
// reads 0.
struct LanguagePick {
    bool korean = false;
    bool english = false;
};
LanguagePick languagePick(const core::Engine& engine);

}  // namespace challenges
