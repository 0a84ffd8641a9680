#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "core/log.h"
#include "core/retry_backoff.h"
#include "core/storage.h"

namespace core {

// The player's saved progress and settings as typed keys. Reads come from an in-memory copy
// loaded once; writes change the copy at once and reach the storage in one transaction per
// flush, which the frame loop calls at the end of every frame and at exit. So a slider that
// writes every frame costs one small transaction per frame, and a crash loses one frame.
class Prefs {
  public:
    // Loads the table "prefs". Storage and log must outlive this object.
    explicit Prefs(Storage& storage, Log& log);
    Prefs(const Prefs&) = delete;
    Prefs& operator=(const Prefs&) = delete;
    // Flushes what is still unsaved, so that an early return from the frame loop loses nothing;
    // keys that still cannot be saved are named in the log rather than dropped without a word.
    ~Prefs();

    // A key that is absent or holds another type reads as the default.
    std::int32_t getInt(std::string_view key, std::int32_t def = 0) const;
    float getFloat(std::string_view key, float def = 0.0f) const;
    std::string getString(std::string_view key, std::string_view def = {}) const;
    bool has(std::string_view key) const;
    std::optional<StoredValue> get(std::string_view key) const;
    // Every key with its value, in key order (a replay keeps what a day starts from).
    const std::map<std::string, StoredValue, std::less<>>& values() const { return values_; }

    // Writing a key replaces its value and its type.
    void setInt(std::string_view key, std::int32_t v);
    void setFloat(std::string_view key, float v);
    void setString(std::string_view key, std::string_view v);

    // Commits every key written since the last successful flush in one transaction; true when
    // nothing was pending. A failed commit keeps the keys pending, so the next flush retries.
    bool flush();
    // The end of a frame: flushes, except that after a failure attempts back off (see
    // RetryBackoff: from kFirstRetry up to kLongestRetry seconds of the steady clock), and a
    // store that cannot save this session is not tried at all.
    void endOfFrame();
    static constexpr double kFirstRetry = 0.05, kLongestRetry = 4.0;
    // Seconds of a steady clock for the back-off; tests hand in their own.
    void setClock(std::function<double()> now) { now_ = std::move(now); }
    bool dirty() const { return !dirty_.empty(); }
    std::size_t unsaved() const { return dirty_.size(); }
    // Why nothing written reaches the disk this session ("" when it does).
    const std::string& savingOff() const { return savingOff_; }

  private:
    template <class T>
    const T* find(std::string_view key) const;
    template <class T, class V>
    void set(std::string_view key, V&& v);

    Storage& storage_;
    Log& log_;
    std::map<std::string, StoredValue, std::less<>> values_;
    std::set<std::string, std::less<>> dirty_;
    std::string savingOff_;
    RetryBackoff backoff_{kFirstRetry, kLongestRetry};
    std::function<double()> now_;
    // A storage that keeps failing would otherwise log a line every frame.
    bool failing_ = false;
};

}  // namespace core
