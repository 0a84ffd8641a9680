#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/storage.h"
#include "platform/web/text_slots.h"

namespace core {
class Log;
}

namespace platform::web {

// The game's store over text slots: each table is one JSON object in the slot of its name,
// {"key": {"int": 3}, "key2": {"real": 0.5}, "key3": {"text": "…"}}, written whole at every
// commit (a table holds a few dozen keys). A slot that is not a readable table is copied aside
// under a timestamped name, logged, and the table starts empty; if the copy cannot be made the
// table is left alone and its writes stay in memory, so a player's progress is never
// overwritten by a failed read.
class SlotStorage : public core::Storage {
  public:
    SlotStorage(std::unique_ptr<TextSlots> slots, core::Log& log);

    std::vector<core::StoredEntry> loadAll(const std::string& table) override;
    bool commit(const std::string& table, const std::vector<core::StoredEntry>& entries) override;
    bool inMemory() const override { return !slots_->persistent(); }
    std::string savingOff() const override;

    // The slot a table lives in.
    static std::string slotName(const std::string& table) { return "studyroom." + table; }

  private:
    using Table = std::map<std::string, core::StoredValue>;
    Table& table(const std::string& name);

    std::unique_ptr<TextSlots> slots_;
    core::Log& log_;
    std::map<std::string, Table> tables_;
    std::set<std::string> frozen_;  // tables whose slot could not be set aside
};

// Table text to entries and back. decodeTable returns false (and why) for text that is not a
// table; entries of an unknown shape are skipped and counted.
std::string encodeTable(const std::map<std::string, core::StoredValue>& table);
bool decodeTable(const std::string& text, std::map<std::string, core::StoredValue>& out,
                 int& skipped, std::string& why);

}  // namespace platform::web
