#include "server/catalogue_names.h"

#include <algorithm>

#include "challenges/catalogue.h"
#include "state/gpgs_ids.h"

namespace server {

ServiceCatalogue ServiceCatalogue::load(const std::string& dataDir) {
    const state::GPGSIds ids = state::GPGSIds::load(dataDir + "/game-services.json");
    ServiceCatalogue c;
    for (const challenges::Challenge& ch : challenges::catalogue()) {
        c.achievements_.push_back(
            {ids.*ch.achievement, std::string(ch.nameKorean), std::string(ch.nameEnglish)});
    }
    c.leaderboards_.push_back(ids.leaderboard_leaderboard);
    return c;
}

bool ServiceCatalogue::isAchievement(const std::string& id) const {
    return std::any_of(achievements_.begin(), achievements_.end(),
                       [&](const AchievementName& a) { return a.id == id; });
}

bool ServiceCatalogue::isLeaderboard(const std::string& id) const {
    return std::find(leaderboards_.begin(), leaderboards_.end(), id) != leaderboards_.end();
}

}  // namespace server
