#include "core/memory_storage.h"

namespace core {

std::vector<StoredEntry> MemoryStorage::loadAll(const std::string& table) {
    std::vector<StoredEntry> out;
    auto it = tables_.find(table);
    if (it == tables_.end()) return out;
    out.reserve(it->second.size());
    for (const auto& [key, value] : it->second)
        out.push_back({key, value});
    return out;
}

bool MemoryStorage::commit(const std::string& table, const std::vector<StoredEntry>& entries) {
    auto& rows = tables_[table];
    for (const auto& e : entries)
        rows.insert_or_assign(e.key, e.value);
    return true;
}

}  // namespace core
