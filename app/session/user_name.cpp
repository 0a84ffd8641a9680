#include "app/session/user_name.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace app {

std::string systemUserName() {
    for (const char* var : {"USER", "LOGNAME"})
        if (const char* v = std::getenv(var); v && *v) return v;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_name && *pw->pw_name)
        return pw->pw_name;
    return "player";
}

}  // namespace app
