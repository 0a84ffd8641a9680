#pragma once

namespace core {
class Engine;
}

namespace story {

// The two passes of the language rule: Korean when the flag or the stored choice is 0, then
// English over it when either is 1 (so English wins when both passes run). The story player
// runs its bubble and portrait rules once per pass, so it needs the passes, not only the
// language they end on.
struct LanguagePasses {
    bool korean = false;
    bool english = false;
};

LanguagePasses languagePasses(core::Engine& engine);

}  // namespace story
