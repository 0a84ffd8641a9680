#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <httplib.h>

#include "server/catalogue_names.h"
#include "server/rate_limiter.h"
#include "server/replay_checker.h"
#include "server/server_options.h"
#include "server/store.h"

namespace server {

// One request on its way through a route: the path's variable segments in order.
struct Call {
    const httplib::Request& req;
    httplib::Response& res;
    std::vector<std::string> params;
};

// The service's routes, each answering one request from the store. Holds nothing between
// requests but the per-player rate counts.
class Api {
  public:
    Api(Store& store, ServiceCatalogue catalogue, const ServerOptions& options);

    void createPlayer(Call& c);
    void signBackIn(Call& c);
    void signOut(Call& c);
    void me(Call& c);
    void rename(Call& c);
    void dealTicket(Call& c);
    void postScore(Call& c);
    void board(Call& c);
    void replayOf(Call& c);
    void aroundMe(Call& c);
    void postAchievement(Call& c);
    void myAchievements(Call& c);
    void health(Call& c);

  private:
    std::int64_t now(const httplib::Request& req) const;
    Player signedIn(const httplib::Request& req);
    // A player's report: not blocked, within the rate.
    void mayReport(const Player& p);
    BoardKey boardKey(const std::string& leaderboard, const std::string& span,
                      std::int64_t now) const;

    // Checks a score's ticket and replay; throws ApiError with the refusal.
    void verify(const Player& p, const ScorePost& post, std::int64_t now);

    Store& store_;
    ServiceCatalogue catalogue_;
    Zone zone_;
    bool testClock_;
    RateLimiter perPlayer_;
    ServerOptions options_;
    std::unique_ptr<ReplayChecker> checker_;
};

}  // namespace server
