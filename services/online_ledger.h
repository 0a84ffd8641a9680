#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/log.h"
#include "core/storage.h"

namespace services {

// A seed the service dealt to a player for one endless day on one board. It is good for one
// day's score until it expires, so it is kept in the store (a game that stops does not lose it)
// and taken out of it when a day begins on it.
struct OnlineTicket {
    std::string id;  // the service's, 32 hex digits
    std::string leaderboard;
    std::int64_t seed = 0;
    std::int64_t expires = 0;  // unix seconds, the service's clock
};

// A player of this device on the online service. The service's player id and token come from
// the service; until they have, the account's reports wait for them.
struct OnlineAccount {
    std::string local;      // this device's own id of the account
    std::string name;       // as typed at sign-in
    nlohmann::json player;  // the service's id; null until the service made the player
    std::string token;      // "" when none is held
    // Signed out: the token is given back once the account's waiting reports have left.
    bool leaving = false;
    // The service refused to make this player (its name); the reports wait for nothing.
    bool refused = false;
    // The unused seed in hand for the next endless day, if any.
    std::optional<OnlineTicket> ticket;
};

// One report to the service, kept until the service has acknowledged it. The service treats a
// repeated id as the same report, so sending one again after a lost answer counts it once.
struct OnlineReport {
    enum class Kind { Score, Progress };
    std::string id;
    std::string account;  // OnlineAccount::local
    Kind kind = Kind::Score;
    std::string target;  // the leaderboard or achievement
    std::int64_t score = 0;
    double percent = 0;
    // A score of a day begun on a dealt seed goes with that ticket and the day's replay file;
    // both empty for any other report.
    std::string ticket;
    std::string replay;
};

// What the online service client keeps in the player's store, beside the preferences: the
// device's key (random, 256 bits), its accounts, the one signed in, and the reports that have
// not been acknowledged. Every change is committed at once, in one transaction, so a report is
// in the store before it is ever sent; a commit that fails is tried again by flush().
class OnlineLedger {
  public:
    OnlineLedger(core::Storage& storage, core::Log& log);

    const std::string& deviceKey();
    std::vector<OnlineAccount>& accounts() { return accounts_; }
    const std::vector<OnlineAccount>& accounts() const { return accounts_; }
    OnlineAccount* account(const std::string& local);
    const OnlineAccount* account(const std::string& local) const;
    OnlineAccount* accountNamed(const std::string& name);
    OnlineAccount* current() { return account(current_); }
    const OnlineAccount* current() const { return account(current_); }
    void setCurrent(const std::string& local) { current_ = local; }
    OnlineAccount& addAccount(const std::string& name);

    std::vector<OnlineReport>& reports() { return reports_; }
    const std::vector<OnlineReport>& reports() const { return reports_; }
    void add(OnlineReport report) { reports_.push_back(std::move(report)); }
    void remove(const std::string& reportId);

    // Commits everything; false when the store refused (kept for the next flush).
    bool save();
    bool unsaved() const { return unsaved_; }
    bool flush() { return !unsaved_ || save(); }

    // A fresh random id: 32 hex digits.
    static std::string randomId();

  private:
    void load();

    core::Storage& storage_;
    core::Log& log_;
    std::string deviceKey_;
    std::string current_;
    std::vector<OnlineAccount> accounts_;
    std::vector<OnlineReport> reports_;
    bool unsaved_ = false;
    bool failing_ = false;
};

}  // namespace services
