#pragma once

namespace core {
class Engine;
}

namespace story {

// The two passes of the language rule: Korean when the flag or the stored choice is 0, then
// English over it when either is 1 (so English wins when both passes run).
struct LanguagePasses {
    bool korean = false;
    bool english = false;
};

// The passes for now, from LanguageOption's flag (0 until a LanguageOption has started) and the
// stored choice.
LanguagePasses languagePasses(core::Engine& engine);

}  // namespace story
