#include "app/session/replay_shelf.h"

#include <map>

#include "core/log.h"
#include "core/storage.h"
#include "replay/format.h"

namespace app {

namespace {

constexpr const char* kNext = "next";  // the slot the next day goes to, 0 to 9
constexpr const char* kBest = "best-endless";
constexpr const char* kBestScore = "best-endless-score";
constexpr std::int64_t kEndlessStage = 10;

std::string slotKey(int i) {
    return "recent-" + std::to_string(i);
}

std::map<std::string, core::StoredValue> table(core::Storage& s) {
    std::map<std::string, core::StoredValue> out;
    for (core::StoredEntry& e : s.loadAll(ReplayShelf::kTable))
        out[e.key] = std::move(e.value);
    return out;
}

int intOf(const std::map<std::string, core::StoredValue>& t, const char* key, int fallback) {
    auto it = t.find(key);
    const std::int32_t* i = it == t.end() ? nullptr : std::get_if<std::int32_t>(&it->second);
    return i ? *i : fallback;
}

std::optional<std::string> textOf(const std::map<std::string, core::StoredValue>& t,
                                  const std::string& key) {
    auto it = t.find(key);
    const std::string* s = it == t.end() ? nullptr : std::get_if<std::string>(&it->second);
    return s ? std::optional<std::string>(*s) : std::nullopt;
}

}  // namespace

ReplayShelf::ReplayShelf(core::Storage& storage, core::Log& log) : storage_(storage), log_(log) {}

void ReplayShelf::keep(const replay::Replay& day) {
    const auto t = table(storage_);
    int next = intOf(t, kNext, 0);
    if (next < 0 || next >= kRecentDays) next = 0;
    std::string text = replay::writeReplay(day);
    std::vector<core::StoredEntry> writes;
    writes.push_back({slotKey(next), text});
    writes.push_back({kNext, static_cast<std::int32_t>((next + 1) % kRecentDays)});
    if (day.stage == kEndlessStage && day.outcome.ending == replay::Outcome::Ending::Ended &&
        day.outcome.score > intOf(t, kBestScore, -1)) {
        writes.push_back({kBest, text});
        writes.push_back({kBestScore, static_cast<std::int32_t>(day.outcome.score)});
    }
    if (!storage_.commit(kTable, writes))
        log_.line("replay: the store did not take the day's replay");
}

std::vector<std::string> ReplayShelf::recent() const {
    const auto t = table(storage_);
    int next = intOf(t, kNext, 0);
    std::vector<std::string> out;
    for (int k = 1; k <= kRecentDays; ++k) {
        int slot = ((next - k) % kRecentDays + kRecentDays) % kRecentDays;
        if (auto text = textOf(t, slotKey(slot))) out.push_back(std::move(*text));
    }
    return out;
}

std::optional<std::string> ReplayShelf::latest() const {
    auto all = recent();
    if (all.empty()) return std::nullopt;
    return all.front();
}

std::optional<std::string> ReplayShelf::bestEndless() const {
    return textOf(table(storage_), kBest);
}

}  // namespace app
