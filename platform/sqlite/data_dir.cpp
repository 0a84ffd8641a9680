#include "platform/sqlite/data_dir.h"

#include <cstdlib>

namespace platform {

namespace {

const char* env(const char* name) {
    const char* v = std::getenv(name);
    return v && *v ? v : nullptr;
}

}  // namespace

std::string defaultDataDir() {
    if (const char* dir = env("STUDYROOM_DATA_DIR")) return dir;
    if (const char* xdg = env("XDG_DATA_HOME")) return std::string(xdg) + "/studyroom";
    if (const char* home = env("HOME")) return std::string(home) + "/.local/share/studyroom";
    return {};
}

}  // namespace platform
