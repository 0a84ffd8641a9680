#pragma once

namespace rules {

// The game's language rule, the one place it is written: from the class-wide language flag
// (0 Korean, 1 English) and the stored choice, the Korean texts are written when either says
// Korean, then the English ones when either says English, so English wins when both apply.
// Neither applies for other values.
struct LanguagePasses {
    bool korean = false;
    bool english = false;
};

LanguagePasses languagePasses(int flag, int stored);

}  // namespace rules
