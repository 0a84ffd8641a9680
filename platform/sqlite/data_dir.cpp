#include "platform/sqlite/data_dir.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace platform {

namespace {

const char* env(const char* name) {
    const char* v = std::getenv(name);
    return v && *v ? v : nullptr;
}

}  // namespace

std::string homeOfUser() {
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buf(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buf.data(), buf.size(), &found) != 0 || !found ||
        !found->pw_dir || found->pw_dir[0] != '/')
        return {};
    return found->pw_dir;
}

std::string defaultDataDir() {
    if (const char* dir = env("STUDYROOM_DATA_DIR")) return dir;
    if (const char* xdg = env("XDG_DATA_HOME")) return std::string(xdg) + "/studyroom";
    if (const char* home = env("HOME")) return std::string(home) + "/.local/share/studyroom";
    // A game started without HOME (a service, a bare environment) still has a home folder.
    const std::string home = homeOfUser();
    if (!home.empty()) return home + "/.local/share/studyroom";
    return {};
}

}  // namespace platform
