#include "replay/version.h"

#include "replay_game_version.h"

namespace replay {

std::string_view gameVersion() {
    return kGameVersion;
}

}  // namespace replay
