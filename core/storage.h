#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace core {

// A stored value: 32-bit int, 32-bit real or text.
using StoredValue = std::variant<std::int32_t, float, std::string>;

struct StoredEntry {
    std::string key;
    StoredValue value;
};

// The one way core reaches persistent storage. A store is a set of named tables of
// key -> typed value. platform/ implements it (SQLite on the desktop); tests use the
// in-memory one. Writes are gathered by the caller and committed in one transaction.
class Storage {
  public:
    virtual ~Storage() = default;

    // Every entry of a table (empty if the table does not exist yet).
    virtual std::vector<StoredEntry> loadAll(const std::string& table) = 0;

    // Upserts every entry in one transaction; false if nothing could be written.
    virtual bool commit(const std::string& table, const std::vector<StoredEntry>& entries) = 0;

    // True when writes do not outlive the process (fallback after a failure).
    virtual bool inMemory() const = 0;

    // Why writes will not reach the disk this session, in words for the player ("" when they
    // will, or when keeping them in memory is what was asked for). A store that says so still
    // holds what it loaded.
    virtual std::string savingOff() const { return {}; }
    // The same as things stand now, for the log at exit (the other copy of the game that kept
    // this one from saving may have closed since).
    virtual std::string savingOffNow() const { return savingOff(); }

    // How long a commit may wait for another program that holds the store. A frame must never
    // wait (the default is not at all); the save at exit may wait a little.
    virtual void setLockWait(std::chrono::milliseconds) {}
};

}  // namespace core
