#include "platform/web/slot_storage.h"

#include <cmath>
#include <ctime>
#include <limits>
#include <nlohmann/json.hpp>

#include "core/log.h"

namespace platform::web {

namespace {

using Json = nlohmann::json;

bool decodeValue(const Json& v, core::StoredValue& out) {
    if (!v.is_object() || v.size() != 1) return false;
    auto it = v.begin();
    if (it.key() == "int" && it->is_number_integer()) {
        auto n = it->get<std::int64_t>();
        if (n < std::numeric_limits<std::int32_t>::min() ||
            n > std::numeric_limits<std::int32_t>::max())
            return false;
        out = static_cast<std::int32_t>(n);
        return true;
    }
    if (it.key() == "real" && it->is_number()) {
        out = static_cast<float>(it->get<double>());
        return true;
    }
    if (it.key() == "text" && it->is_string()) {
        out = it->get<std::string>();
        return true;
    }
    return false;
}

}  // namespace

std::string encodeTable(const std::map<std::string, core::StoredValue>& table) {
    Json j = Json::object();
    for (const auto& [key, value] : table) {
        if (const auto* i = std::get_if<std::int32_t>(&value))
            j[key] = {{"int", *i}};
        else if (const auto* r = std::get_if<float>(&value))
            // JSON has no infinity or NaN; a stored one reads back as the nearest it can say.
            j[key] = {{"real", std::isfinite(*r) ? static_cast<double>(*r) : 0.0}};
        else
            j[key] = {{"text", std::get<std::string>(value)}};
    }
    // Replacement characters for broken UTF-8 rather than an exception in the middle of a save.
    return j.dump(-1, ' ', false, Json::error_handler_t::replace);
}

bool decodeTable(const std::string& text, std::map<std::string, core::StoredValue>& out,
                 int& skipped, std::string& why) {
    out.clear();
    skipped = 0;
    Json j = Json::parse(text, nullptr, false);
    if (j.is_discarded()) {
        why = "not JSON";
        return false;
    }
    if (!j.is_object()) {
        why = "not a table of keys";
        return false;
    }
    for (auto it = j.begin(); it != j.end(); ++it) {
        core::StoredValue v;
        if (decodeValue(*it, v))
            out.emplace(it.key(), std::move(v));
        else
            ++skipped;
    }
    return true;
}

SlotStorage::SlotStorage(std::unique_ptr<TextSlots> slots, core::Log& log)
    : slots_(std::move(slots)), log_(log) {}

SlotStorage::Table& SlotStorage::table(const std::string& name) {
    auto found = tables_.find(name);
    if (found != tables_.end()) return found->second;
    Table& t = tables_[name];
    const std::string slot = slotName(name);
    std::optional<std::string> text = slots_->read(slot);
    if (!text) return t;
    int skipped = 0;
    std::string why;
    if (decodeTable(*text, t, skipped, why)) {
        if (skipped > 0)
            log_.line("prefs: skipped " + std::to_string(skipped) + " values of table " + name +
                      " in " + slots_->where(slot) + " that are not an int, real or text");
        return t;
    }
    const std::string aside = slot + ".broken-" + std::to_string(std::time(nullptr));
    if (slots_->write(aside, *text)) {
        log_.line("prefs: " + slots_->where(slot) + " is not a readable table (" + why +
                  "); kept it as " + slots_->where(aside) + " and started it afresh");
    } else {
        frozen_.insert(name);
        log_.line("prefs: " + slots_->where(slot) + " is not a readable table (" + why +
                  ") and cannot be copied aside; it is left as it is and this session's " +
                  "changes to it will not be saved");
    }
    return t;
}

std::string SlotStorage::savingOff() const {
    if (!slots_->persistent()) return "this browser keeps nothing for the page";
    if (!frozen_.empty()) return "the saved progress cannot be read";
    return {};
}

std::vector<core::StoredEntry> SlotStorage::loadAll(const std::string& name) {
    const Table& t = table(name);
    std::vector<core::StoredEntry> out;
    out.reserve(t.size());
    for (const auto& [key, value] : t)
        out.push_back({key, value});
    return out;
}

bool SlotStorage::commit(const std::string& name, const std::vector<core::StoredEntry>& entries) {
    Table& t = table(name);
    for (const core::StoredEntry& e : entries)
        t.insert_or_assign(e.key, e.value);
    if (frozen_.count(name)) return false;
    const std::string slot = slotName(name);
    if (slots_->write(slot, encodeTable(t))) return true;
    log_.line("prefs: could not write " + slots_->where(slot));
    return false;
}

}  // namespace platform::web
