#include "rules/language_rule.h"

namespace rules {

LanguagePasses languagePasses(int flag, int stored) {
    return {flag == 0 || stored == 0, flag == 1 || stored == 1};
}

}  // namespace rules
