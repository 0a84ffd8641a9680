#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/storage.h"

namespace core {

// A store that lives as long as the process: the test double, and the fallback when the
// player's data folder cannot be used.
class MemoryStorage : public Storage {
  public:
    MemoryStorage() = default;
    // The fallback says why the player's progress is not being saved.
    explicit MemoryStorage(std::string savingOff) : savingOff_(std::move(savingOff)) {}

    std::vector<StoredEntry> loadAll(const std::string& table) override;
    bool commit(const std::string& table, const std::vector<StoredEntry>& entries) override;
    bool inMemory() const override { return true; }
    std::string savingOff() const override { return savingOff_; }

  private:
    std::string savingOff_;
    std::map<std::string, std::map<std::string, StoredValue>> tables_;
};

}  // namespace core
