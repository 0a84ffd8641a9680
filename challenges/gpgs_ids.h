#pragma once

#include <string>

namespace challenges {

// The game service's identifiers of the eighteen achievements and the leaderboard. They are
// issued by the service, so they are configuration: load() fills them at start-up from
// data/game-services.json, before any component reports.
class GPGSIds {
  public:
    static std::string achievement_stage1_clear;
    static std::string achievement_stage2_clear;
    static std::string achievement_stage3_clear;
    static std::string achievement_stage4_clear;
    static std::string achievement_stage5_clear;
    static std::string achievement_stage6_clear;
    static std::string achievement_stage7_clear;
    static std::string achievement_drawing;
    static std::string achievement_computer;
    static std::string achievement_pone;
    static std::string achievement_zzz;
    static std::string achievement_studying;
    static std::string achievement_yummy;
    static std::string achievement_pro_starver;
    static std::string achievement_daddy;
    static std::string achievement_fruits;
    static std::string achievement_my_phone_was_stolen;
    static std::string achievement_dog;
    static std::string leaderboard_leaderboard;

    // Reads a JSON object that maps each of the nineteen names above to its identifier. All
    // identifiers must have one length and form, as the service issues them. Throws
    // core::ConfigError naming the file and the field; on a throw nothing changes.
    static void load(const std::string& path);

    // The identifier of "stage n cleared", n 1 to 7.
    static const std::string& stageClear(int n);
};

}  // namespace challenges
