#pragma once

#include <string>

namespace core {
class Engine;
}

namespace state {

// The game service's identifiers of the eighteen achievements and the leaderboard. They are
// issued by the service, so they are configuration: the session loads them at start-up from
// data/game-services.json, before any component reports, and keeps its own copy.
class GPGSIds {
  public:
    std::string achievement_stage1_clear;
    std::string achievement_stage2_clear;
    std::string achievement_stage3_clear;
    std::string achievement_stage4_clear;
    std::string achievement_stage5_clear;
    std::string achievement_stage6_clear;
    std::string achievement_stage7_clear;
    std::string achievement_drawing;
    std::string achievement_computer;
    std::string achievement_pone;
    std::string achievement_zzz;
    std::string achievement_studying;
    std::string achievement_yummy;
    std::string achievement_pro_starver;
    std::string achievement_daddy;
    std::string achievement_fruits;
    std::string achievement_my_phone_was_stolen;
    std::string achievement_dog;
    std::string leaderboard_leaderboard;

    // Reads a JSON object that maps each of the nineteen names above to its identifier. All
    // identifiers must have one length and form, as the service issues them. Throws
    // core::ConfigError naming the file and the field.
    static GPGSIds load(const std::string& path);

    // The identifier of "stage n cleared", n 1 to 7.
    const std::string& stageClear(int n) const;
};

// The identifiers the session loaded (empty before it did).
GPGSIds& gpgsIds(const core::Engine& engine);

}  // namespace state
