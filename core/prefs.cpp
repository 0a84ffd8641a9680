#include "core/prefs.h"

#include <chrono>
#include <vector>

namespace core {

namespace {
const char* const kTable = "prefs";

double steadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
}  // namespace

Prefs::Prefs(Storage& storage, Log& log)
    : storage_(storage), log_(log), savingOff_(storage.savingOff()), now_(steadySeconds) {
    for (auto& e : storage_.loadAll(kTable))
        values_.insert_or_assign(std::move(e.key), std::move(e.value));
}

Prefs::~Prefs() {
    flush();
    if (dirty_.empty()) return;
    std::string names;
    int listed = 0;
    for (const auto& key : dirty_) {
        if (listed++ == 10) {
            names += ", ...";
            break;
        }
        names += (names.empty() ? "" : ", ") + key;
    }
    // Why, as things stand at exit: the copy that kept this one from saving may be gone.
    const std::string why = storage_.savingOffNow();
    log_.line("prefs: the game closed with " + std::to_string(dirty_.size()) +
              " changed keys not saved (" + (why.empty() ? "the store refused them" : why) +
              "): " + names);
}

template <class T>
const T* Prefs::find(std::string_view key) const {
    auto it = values_.find(key);
    return it == values_.end() ? nullptr : std::get_if<T>(&it->second);
}

std::int32_t Prefs::getInt(std::string_view key, std::int32_t def) const {
    const auto* v = find<std::int32_t>(key);
    return v ? *v : def;
}

float Prefs::getFloat(std::string_view key, float def) const {
    const auto* v = find<float>(key);
    return v ? *v : def;
}

std::string Prefs::getString(std::string_view key, std::string_view def) const {
    const auto* v = find<std::string>(key);
    return v ? *v : std::string(def);
}

bool Prefs::has(std::string_view key) const {
    return values_.find(key) != values_.end();
}

std::optional<StoredValue> Prefs::get(std::string_view key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

template <class T, class V>
void Prefs::set(std::string_view key, V&& v) {
    auto it = values_.find(key);
    if (it == values_.end()) {
        values_.emplace(std::string(key), StoredValue(std::in_place_type<T>, std::forward<V>(v)));
    } else {
        const T* old = std::get_if<T>(&it->second);
        if (old && *old == v) return;
        it->second.template emplace<T>(std::forward<V>(v));
    }
    if (dirty_.find(key) == dirty_.end()) dirty_.emplace(key);
}

void Prefs::setInt(std::string_view key, std::int32_t v) {
    set<std::int32_t>(key, v);
}

void Prefs::setFloat(std::string_view key, float v) {
    set<float>(key, v);
}

void Prefs::setString(std::string_view key, std::string_view v) {
    set<std::string>(key, v);
}

void Prefs::endOfFrame() {
    if (dirty_.empty() || !savingOff_.empty() || !backoff_.due(now_())) return;
    flush();
}

bool Prefs::flush() {
    if (dirty_.empty()) return true;
    // Said once when the store was opened; the keys stay here for the rest of the session.
    if (!savingOff_.empty()) return false;
    std::vector<StoredEntry> entries;
    entries.reserve(dirty_.size());
    for (const auto& key : dirty_)
        entries.push_back({key, values_.find(key)->second});
    if (!storage_.commit(kTable, entries)) {
        // A store that stopped saving for the session (its file was replaced) is not asked again.
        savingOff_ = storage_.savingOff();
        if (!failing_)
            log_.line("prefs: could not save " + std::to_string(entries.size()) +
                      " changed keys; keeping them to try again");
        failing_ = true;
        backoff_.failed(now_());
        return false;
    }
    if (failing_) log_.line("prefs: saving works again");
    failing_ = false;
    backoff_.succeeded();
    dirty_.clear();
    return true;
}

}  // namespace core
