#pragma once

#include <string>
#include <vector>

namespace server {

struct AchievementName {
    std::string id, nameKorean, nameEnglish;
};

// The identifiers the service accepts, from the game's own data: the achievements (in the
// challenge catalogue's order, with the challenge's names) and the leaderboards.
class ServiceCatalogue {
  public:
    // Reads DATA_DIR/game-services.json. Throws with the file's fault.
    static ServiceCatalogue load(const std::string& dataDir);

    const std::vector<AchievementName>& achievements() const { return achievements_; }
    bool isAchievement(const std::string& id) const;
    bool isLeaderboard(const std::string& id) const;

  private:
    std::vector<AchievementName> achievements_;
    std::vector<std::string> leaderboards_;
};

}  // namespace server
