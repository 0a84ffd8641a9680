#include "app/session/data_location.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace app {

namespace fs = std::filesystem;

namespace {
bool looksLikeGameData(const fs::path& p) {
    std::error_code ec;
    return fs::is_directory(p / "scenes", ec) && fs::exists(p / "game-services.json", ec);
}
}  // namespace

std::string findGameData(const char* argv0) {
    // A folder the player names is the one used: if it lacks a file, the start-up says which,
    // rather than another folder being played in its place.
    if (const char* env = std::getenv("STUDYROOM_GAME_DATA"); env && *env) return env;
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec && argv0) exe = fs::absolute(argv0, ec);
    if (!exe.empty()) {
        fs::path dir = exe.parent_path();
        for (const fs::path& cand : {dir / "data", dir / ".." / "data", dir / ".." / ".." / "data",
                                     dir / ".." / "share" / "studyroom" / "data"})
            if (looksLikeGameData(cand)) return fs::weakly_canonical(cand, ec).string();
    }
#ifdef STUDYROOM_SOURCE_DATA_DIR
    if (looksLikeGameData(STUDYROOM_SOURCE_DATA_DIR)) return STUDYROOM_SOURCE_DATA_DIR;
#endif
    return {};
}

}  // namespace app
