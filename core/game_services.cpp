#include "core/game_services.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace core {

namespace {

const char* const kAchievements = "achievements";
const char* const kScores = "scores";

// The store has no 64-bit integer, so scores are kept as decimal text.
bool parseScore(const std::string& text, std::int64_t& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end;
}

template <class Map>
auto lookup(const Map& m, std::string_view key, typename Map::mapped_type absent) {
    auto it = m.find(key);
    return it == m.end() ? absent : it->second;
}

}  // namespace

GameServicesClient::~GameServicesClient() = default;

LocalGameServices::LocalGameServices(Storage& storage, Log& log) : storage_(storage), log_(log) {
    for (const auto& e : storage_.loadAll(kAchievements))
        if (const auto* pct = std::get_if<float>(&e.value)) progress_[e.key] = *pct;
    for (const auto& e : storage_.loadAll(kScores)) {
        std::int64_t score = 0;
        const auto* text = std::get_if<std::string>(&e.value);
        if (text && parseScore(*text, score)) best_[e.key] = score;
    }
}

void LocalGameServices::activate(bool debugLog) {
    activated_ = true;
    debugLog_ = debugLog;
    debug("game services: activated for the local player");
}

void LocalGameServices::signIn(std::function<void(bool)> done) {
    pendingSignIns_.push_back(std::move(done));
}

void LocalGameServices::signOut() {
    if (!activated_) {
        log_.line("game services: sign-out refused: the client has not been activated");
        return;
    }
    signedIn_ = false;
    debug("game services: signed out");
}

void LocalGameServices::reportProgress(const std::string& achievementId, double percent) {
    ++counts_[achievementId];
    if (debugLog_) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%g", percent);
        debug("game services: progress " + achievementId + " " + buf);
    }
    if (std::isnan(percent)) return;
    auto it = progress_.find(achievementId);
    if (it != progress_.end() && percent <= it->second) return;
    progress_[achievementId] = percent;
    // The store keeps 32-bit reals; a percent beyond their range would not convert.
    unsavedProgress_.insert_or_assign(
        achievementId, static_cast<float>(std::clamp(percent, -double(FLT_MAX), double(FLT_MAX))));
    save(kAchievements, unsavedProgress_);
}

void LocalGameServices::reportScore(std::int64_t score, const std::string& leaderboardId) {
    ++counts_[leaderboardId];
    last_[leaderboardId] = score;
    if (debugLog_) debug("game services: score " + leaderboardId + " " + std::to_string(score));
    auto it = best_.find(leaderboardId);
    if (it != best_.end() && it->second >= score) return;
    best_[leaderboardId] = score;
    unsavedScores_.insert_or_assign(leaderboardId, std::to_string(score));
    save(kScores, unsavedScores_);
}

void LocalGameServices::showLeaderboard(const std::string& leaderboardId) {
    leaderboardRequested_ = true;
    requestedLeaderboard_ = leaderboardId;
    if (debugLog_) debug("game services: show leaderboard " + leaderboardId);
}

void LocalGameServices::pump() {
    ++pumps_;
    if ((!unsavedProgress_.empty() || !unsavedScores_.empty()) && retry_.due(pumps_)) {
        if (!unsavedProgress_.empty()) save(kAchievements, unsavedProgress_);
        if (!unsavedScores_.empty()) save(kScores, unsavedScores_);
        if (unsavedProgress_.empty() && unsavedScores_.empty())
            retry_.succeeded();
        else
            retry_.failed(pumps_);
    }
    if (pendingSignIns_.empty()) return;
    // A callback may sign in again; that one is answered on the next pump, never re-entrantly.
    std::vector<std::function<void(bool)>> due;
    due.swap(pendingSignIns_);
    signedIn_ = true;
    debug("game services: signed in as the local player");
    for (auto& done : due)
        if (done) done(true);
}

double LocalGameServices::progress(std::string_view achievementId) const {
    return lookup(progress_, achievementId, -1.0);
}

std::int64_t LocalGameServices::bestScore(std::string_view leaderboardId) const {
    return lookup(best_, leaderboardId, 0);
}

std::int64_t LocalGameServices::lastScore(std::string_view leaderboardId) const {
    return lookup(last_, leaderboardId, 0);
}

int LocalGameServices::reportCount(std::string_view id) const {
    return lookup(counts_, id, 0);
}

void LocalGameServices::save(const char* table, Records& unsaved) {
    std::vector<StoredEntry> entries;
    entries.reserve(unsaved.size());
    for (const auto& [id, value] : unsaved)
        entries.push_back({id, value});
    if (storage_.commit(table, entries)) {
        unsaved.clear();
        saveFailing_ = false;
        return;
    }
    // Kept for the next pump; logged once, not on every retry.
    if (!saveFailing_)
        log_.line(std::string("game services: could not save ") + table + "; will retry");
    saveFailing_ = true;
}

void LocalGameServices::debug(const std::string& text) {
    if (debugLog_) log_.line(text);
}

}  // namespace core
