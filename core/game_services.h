#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/log.h"
#include "core/retry_backoff.h"
#include "core/storage.h"

namespace core {

// What the game asks of an online game service: sign-in, achievement progress, leaderboard
// scores. Reports are fire-and-forget; the game never waits for an answer.
class GameServicesClient {
  public:
    virtual ~GameServicesClient();

    // Configures the client and makes it the one every later call goes through.
    virtual void activate(bool debugLog) = 0;
    virtual bool isActivated() const = 0;
    virtual bool isSignedIn() const = 0;
    // The callback runs exactly once, with the outcome, from a later pump().
    virtual void signIn(std::function<void(bool)> done) = 0;
    // Refused (with a line in the log) until activate() has been called in this process.
    virtual void signOut() = 0;
    virtual void reportProgress(const std::string& achievementId, double percent) = 0;
    virtual void reportScore(std::int64_t score, const std::string& leaderboardId) = 0;
    virtual void showLeaderboard(const std::string& leaderboardId) = 0;

    // Delivers completion callbacks on the frame loop; called once per frame.
    virtual void pump() {}
};

// The service of a game without a network account: one local player who is always there.
// Achievements keep the highest percent ever reported, leaderboards the best score; both live
// in the player's store beside the preferences and are committed on every report. The
// leaderboard is an overlay drawn by the front end, which watches leaderboardRequested().
class LocalGameServices : public GameServicesClient {
  public:
    // Storage and log must outlive this object.
    LocalGameServices(Storage& storage, Log& log);

    void activate(bool debugLog) override;
    bool isActivated() const override { return activated_; }
    bool isSignedIn() const override { return signedIn_; }
    void signIn(std::function<void(bool)> done) override;
    void signOut() override;
    void reportProgress(const std::string& achievementId, double percent) override;
    void reportScore(std::int64_t score, const std::string& leaderboardId) override;
    void showLeaderboard(const std::string& leaderboardId) override;
    void pump() override;

    // Highest percent ever reported; -1 if never.
    double progress(std::string_view achievementId) const;
    // Best score ever reported; 0 if none.
    std::int64_t bestScore(std::string_view leaderboardId) const;
    // Latest score reported in this process; 0 if none.
    std::int64_t lastScore(std::string_view leaderboardId) const;
    // Reports received for an achievement or leaderboard in this process.
    int reportCount(std::string_view id) const;

    bool leaderboardRequested() const { return leaderboardRequested_; }
    const std::string& requestedLeaderboard() const { return requestedLeaderboard_; }
    void clearLeaderboardRequest() { leaderboardRequested_ = false; }

  private:
    using Records = std::map<std::string, StoredValue, std::less<>>;
    void save(const char* table, Records& unsaved);
    void debug(const std::string& text);

    Storage& storage_;
    Log& log_;
    bool activated_ = false;
    bool debugLog_ = false;
    bool signedIn_ = false;
    std::vector<std::function<void(bool)>> pendingSignIns_;

    std::map<std::string, double, std::less<>> progress_;
    std::map<std::string, std::int64_t, std::less<>> best_;
    std::map<std::string, std::int64_t, std::less<>> last_;
    std::map<std::string, int, std::less<>> counts_;
    // Records whose commit failed; the next pump tries them again.
    Records unsavedProgress_;
    Records unsavedScores_;
    bool saveFailing_ = false;
    // A failing store is not asked again every frame: after 1, 2, 4 ... up to 256 pumps.
    RetryBackoff retry_{1, 256};
    double pumps_ = 0;

    bool leaderboardRequested_ = false;
    std::string requestedLeaderboard_;
};

}  // namespace core
