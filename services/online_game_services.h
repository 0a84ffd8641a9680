#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "core/log.h"
#include "core/retry_backoff.h"
#include "core/storage.h"
#include "services/game_services.h"
#include "services/local_board.h"
#include "services/online_ledger.h"
#include "services/service_http.h"
#include "services/services_overlay.h"

namespace services {

// The game's services on the online service: the same sign-in (the device's own name prompt),
// achievements and leaderboards, shared with every other player. The device's own service runs
// underneath all the time: it asks the name, keeps this device's board and is what the displays
// fall back to when the service cannot be reached.
//
// Reports are written to the player's store before anything is sent and leave it only when the
// service has acknowledged them; one request is under way at a time, in the order the reports
// were made. A service that does not answer is asked again after a back-off, while the game
// plays on.
class OnlineGameServices : public core::GameServicesClient {
  public:
    // Wall-clock seconds, for the back-off.
    using Clock = std::function<double()>;
    OnlineGameServices(core::LocalGameServices& device, core::Storage& storage, core::Log& log,
                       std::unique_ptr<ServiceHttp> http, Clock clock = {});

    void activate(bool debugLog) override;
    bool isActivated() const override { return device_.isActivated(); }
    bool isSignedIn() const override { return device_.isSignedIn(); }
    void signIn(std::function<void(bool)> done) override;
    void signOut() override;
    void reportProgress(const std::string& achievementId, double percent) override;
    void reportScore(std::int64_t score, const std::string& leaderboardId) override;
    void showLeaderboard(const std::string& leaderboardId) override;
    void showAchievements() override;
    void pump() override;
    void typeText(std::string_view text) override { device_.typeText(text); }
    bool wantsText() const override { return device_.wantsText(); }
    std::string signedInName() const override { return device_.signedInName(); }
    std::optional<core::NewBest> lastNewBest(const std::string& leaderboardId) const override;
    bool idle() const override;
    core::SharedScore sharedScore() const override { return shared_; }

    // --- the endless day on a seed the service dealt
    // The board whose seeds are asked for ahead: while a player is signed in, one unused seed is
    // kept in hand (in the store), so that a day never waits for the network to begin.
    void setEndlessBoard(std::string leaderboardId);
    // A day begins. An endless day takes the seed in hand, if there is one good for a whole day,
    // and is played on it: its score goes to the shared board with its replay. Without one
    // (signed out, no answer, expired) it keeps the game's own seed and its score stays on this
    // device. nullopt: the day keeps the game's own seed.
    std::optional<std::uint64_t> beginDay(bool endless);
    // The day under way was begun on a dealt seed.
    bool dayOnline() const { return day_.ticket.has_value(); }
    // The day's recording has ended: its replay file, "" when the day cannot be played back.
    void dayRecorded(std::string replay);

    // --- for the displays
    // The service's latest answer for a board and span; asks again when it is older than the
    // display's opening.
    core::BoardAnswer board(const std::string& leaderboardId, core::Span span);
    // The highest percent the service holds for an achievement; nullopt when it has not said.
    std::optional<double> serviceProgress(const std::string& achievementId) const;
    core::ServiceState achievementsState() const;
    // Fetches the verified day a board row links to; `done` gets the service's answer on a
    // later pump (status 0: no answer, or a link that is not one of the service's replays).
    void fetchReplay(const std::string& link, std::function<void(const ServiceAnswer&)> done);

    // --- for tests and the log
    std::size_t waitingReports() const { return ledger_.reports().size(); }
    bool reachable() const { return reachable_; }
    const OnlineLedger& ledger() const { return ledger_; }
    // Changes whenever an answer (or the lack of one) has come in.
    std::int64_t answers() const { return answers_; }

  private:
    struct Fetch {
        std::string leaderboard;
        core::Span span;
    };
    // The day being played, or the last one, as far as its seed and score go.
    struct Day {
        std::optional<OnlineTicket> ticket;  // the seed it was begun on
        std::string account;
        bool recorded = false;
        std::string replay;
        std::optional<OnlineReport> score;  // reported before the recording ended
    };
    void signedInAs(const std::string& name);
    // The report's id, "" when nobody is signed in to make it for.
    std::string enqueue(OnlineReport report);
    void sendDayScore();
    bool usable(const std::optional<OnlineTicket>& t) const;
    bool wantsTicket() const;
    void sendTicketRequest(const OnlineAccount& a);
    void onTicketAnswer(const std::string& local, const ServiceAnswer& a);
    bool sendNext();
    bool sendAccountStep(OnlineAccount& a);
    void sendReport(const OnlineReport& r, const OnlineAccount& a);
    void sendFetch();
    void request(ServiceRequest r, std::function<void(const ServiceAnswer&)> done);
    // Counts a missing or failed answer; true when the answer was one to act on.
    bool answered(const ServiceAnswer& a, const char* what);
    void onReportAnswer(const std::string& reportId, const std::string& account,
                        const ServiceAnswer& a);
    void onAccountAnswer(const std::string& local, bool created, const ServiceAnswer& a);
    void onBoardAnswer(const Fetch& f, bool aroundMe, const ServiceAnswer& a);
    void debug(const std::string& line);
    double now() const { return clock_(); }

    core::LocalGameServices& device_;
    core::Log& log_;
    std::unique_ptr<ServiceHttp> http_;
    Clock clock_;
    OnlineLedger ledger_;
    bool debugLog_ = false;
    core::RetryBackoff retry_;
    double retryNotBefore_ = 0;  // a Retry-After from the service
    bool reachable_ = true;      // the last request had an answer
    // Progress already on its way for an account and achievement: no second report of less.
    std::map<std::pair<std::string, std::string>, double> progressSent_;
    std::map<std::string, core::NewBest, std::less<>> newBest_;
    // Leaderboards whose last score went to the service (the others' stayed on the device).
    std::set<std::string, std::less<>> toService_;

    // The displays' requests and the answers they show.
    std::optional<Fetch> wantedBoard_;
    bool boardTop_ = true;  // the top rows come first, then the rows around the player
    std::map<std::pair<std::string, int>, core::BoardAnswer> boards_;
    std::map<std::pair<std::string, int>, nlohmann::json> tops_;
    bool wantAchievements_ = false;
    std::map<std::string, double, std::less<>> serviceProgress_;
    core::ServiceState achievementsState_ = core::ServiceState::Waiting;
    std::int64_t answers_ = 0;

    std::string endlessBoard_;
    // The service would not deal a seed good for a day: not asked again in this run.
    bool ticketsStopped_ = false;
    Day day_;
    core::SharedScore shared_;
    std::string sharedReport_;  // the report whose answer shared_ follows
};

}  // namespace services
