#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/log.h"
#include "core/retry_backoff.h"
#include "core/storage.h"
#include "services/local_board.h"

namespace core {

// What a service said of a score just reported: whether it is the player's new best of today,
// of this week, of all time.
struct NewBest {
    bool today = false;
    bool week = false;
    bool allTime = false;
};

// What became of the score of the endless day just played, as far as the shared board goes:
// the game-over panel says so in the player's words.
struct SharedScore {
    enum class State {
        None,      // nothing to say: no shared board, or not an endless day
        Offline,   // begun without a seed from the service: the score stays on this device
        Sending,   // on its way, or waiting for the service to answer again
        Accepted,  // on the shared board
        Refused,   // the service will not take it, for the reason below
    };
    enum class Reason {
        None,
        Outdated,       // a replay of another version: the game must be updated
        TicketUsed,     // the day's seed served another score already
        TicketExpired,  // the day's seed expired before the score arrived
        TicketNotOurs,  // the seed was not dealt to this player
        WrongSeed,      // the day did not start from its dealt seed
        TooSoon,        // the day arrived sooner after its seed than it lasts
        NotItsScore,    // the service's re-play of the day came to another score
        TooLong,        // the replay is larger, or its day longer, than the service takes
        NotUnderstood,  // the service could not read the replay
        NotAllowed,     // this player may not send scores
        Other,          // any other refusal
    };
    State state = State::None;
    Reason reason = Reason::None;
};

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
    // The service's own list of the game's achievements.
    virtual void showAchievements() {}

    // Delivers completion callbacks on the frame loop; called once per frame.
    virtual void pump() {}

    // Text typed on a keyboard, for the service's own prompts ("\b" erases, "\n" confirms).
    virtual void typeText(std::string_view) {}
    // A prompt of the service is waiting for typed text: the window keeps its key shortcuts off.
    virtual bool wantsText() const { return false; }

    // The name the player is signed in under, "" when the service does not say.
    virtual std::string signedInName() const { return {}; }
    // The service's answer to the last score reported to a leaderboard in this process;
    // nullopt until it has answered.
    virtual std::optional<NewBest> lastNewBest(const std::string& /*leaderboardId*/) const {
        return std::nullopt;
    }
    // No request to the service under way and no report waiting to be sent.
    virtual bool idle() const { return true; }
    // The endless day just played and its score on the shared board.
    virtual SharedScore sharedScore() const { return {}; }
};

// How the local service names an achievement in its list.
struct AchievementInfo {
    std::string id;
    std::string nameKorean;
    std::string nameEnglish;
};

// The clock of the local leaderboards: Unix seconds now, and the local day of a moment.
struct ServicesClock {
    std::function<std::int64_t()> now;
    DayOf dayOf;
    static ServicesClock system();
};

// The service of a game without a network account, for the players of this device. Signing in
// asks for the player's name the first time and keeps it; after a sign-out the next sign-in
// asks again, offering the kept name, so that a brother can keep his own scores. Achievements keep
// the highest percent ever reported, exactly as sent; leaderboards the best score of each named
// player for today, this week and all time. Everything lives in the player's store beside the
// preferences and is committed on every report. Its displays are drawn over the game by
// ServicesOverlay, which watches the requests below.
class LocalGameServices : public GameServicesClient {
  public:
    // Storage and log must outlive this object. defaultName: what the name prompt offers (the
    // system account's name, held to the name rule like a typed one).
    LocalGameServices(Storage& storage, Log& log, std::string defaultName = "player",
                      ServicesClock clock = ServicesClock::system());
    LocalGameServices(const LocalGameServices&) = delete;
    LocalGameServices& operator=(const LocalGameServices&) = delete;
    // Saves what is still unsaved; records that still cannot be saved are named in the log, as
    // the preferences name their keys, never dropped without a word.
    ~LocalGameServices() override;

    // Tries every unsaved record once more, whatever the back-off says (the exit); true when
    // nothing is left unsaved.
    bool flush();
    // What is still unsaved, in words ("" when nothing): "2 achievements, the chosen name".
    std::string unsavedRecords() const;

    void activate(bool debugLog) override;
    bool isActivated() const override { return activated_; }
    bool isSignedIn() const override { return signedIn_; }
    void signIn(std::function<void(bool)> done) override;
    void signOut() override;
    void reportProgress(const std::string& achievementId, double percent) override;
    void reportScore(std::int64_t score, const std::string& leaderboardId) override;
    void showLeaderboard(const std::string& leaderboardId) override;
    void showAchievements() override;
    void pump() override;
    void typeText(std::string_view text) override;
    bool wantsText() const override { return namePromptOpen_; }
    std::string signedInName() const override { return playerName(); }
    std::optional<NewBest> lastNewBest(const std::string& leaderboardId) const override;

    // Highest percent ever reported; -1 if never.
    double progress(std::string_view achievementId) const;
    // Best score ever reported on this device; 0 if none.
    std::int64_t bestScore(std::string_view leaderboardId) const;
    // Latest score reported in this process; 0 if none.
    std::int64_t lastScore(std::string_view leaderboardId) const;
    // Reports received for an achievement or leaderboard in this process.
    int reportCount(std::string_view id) const;
    // Sign-ins started in this process (each asks the service once).
    int signInsStarted() const { return signInsStarted_; }

    // --- the player
    // The name scores are kept under: the one chosen at sign-in, else the default.
    const std::string& playerName() const;
    const std::string& defaultName() const { return defaultName_; }
    bool hasChosenName() const { return !chosenName_.empty(); }

    // --- the name prompt of the first sign-in
    bool namePromptOpen() const { return namePromptOpen_; }
    // What the prompt shows now: the default at first, then what has been typed.
    const std::string& promptText() const { return promptText_; }
    // Why the last OK was refused, in both languages; empty after typing.
    struct PromptError {
        std::string korean, english;
        bool empty() const { return english.empty(); }
    };
    const PromptError& promptError() const { return promptError_; }
    // Confirms the prompt's text if the name rule takes it (else the prompt stays open with
    // the reason), or cancels.
    void confirmNamePrompt();
    void cancelNamePrompt();

    // --- the displays
    void setAchievementList(std::vector<AchievementInfo> list) {
        achievementList_ = std::move(list);
    }
    const std::vector<AchievementInfo>& achievementList() const { return achievementList_; }
    std::vector<BoardRow> leaderboardRows(std::string_view leaderboardId, Span span) const;
    std::int64_t now() const { return clock_.now(); }

    bool leaderboardRequested() const { return leaderboardRequested_; }
    const std::string& requestedLeaderboard() const { return requestedLeaderboard_; }
    void clearLeaderboardRequest() { leaderboardRequested_ = false; }
    bool achievementsRequested() const { return achievementsRequested_; }
    void clearAchievementsRequest() { achievementsRequested_ = false; }

  private:
    using Records = std::map<std::string, StoredValue, std::less<>>;
    void load();
    void save(const char* table, Records& unsaved);
    void debug(const std::string& text);

    Storage& storage_;
    Log& log_;
    std::string defaultName_;
    ServicesClock clock_;
    bool activated_ = false;
    bool debugLog_ = false;
    bool signedIn_ = false;
    int signInsStarted_ = 0;
    std::vector<std::function<void(bool)>> pendingSignIns_;
    std::optional<bool> signInOutcome_;  // answered on the next pump

    std::string chosenName_;
    bool namePromptOpen_ = false;
    bool askAgain_ = false;  // signed out in this process: the next sign-in asks again
    std::string promptText_;
    bool promptFresh_ = false;  // still the offered name, not yet typed over
    PromptError promptError_;

    std::map<std::string, double, std::less<>> progress_;
    std::map<std::string, std::int64_t, std::less<>> best_;
    std::map<std::string, std::int64_t, std::less<>> last_;
    std::map<std::string, int, std::less<>> counts_;
    std::map<std::string, NewBest, std::less<>> newBest_;
    std::map<std::string, LocalBoard, std::less<>> boards_;
    // Records whose commit failed; the next pump tries them again.
    std::map<std::string, Records, std::less<>> unsaved_;
    bool saveFailing_ = false;
    // A failing store is not asked again every frame: after 1, 2, 4 ... up to 256 pumps.
    RetryBackoff retry_{1, 256};
    double pumps_ = 0;

    std::vector<AchievementInfo> achievementList_;
    bool leaderboardRequested_ = false;
    std::string requestedLeaderboard_;
    bool achievementsRequested_ = false;
};

// A percent as the store keeps it: decimal text that reads back as the same 64-bit real.
std::string percentText(double percent);
// Reads what percentText wrote, and the 32-bit reals of older files.
std::optional<double> storedPercent(const StoredValue& v);

}  // namespace core
