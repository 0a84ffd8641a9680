/*
 * Stores named tables of int, real and text values as JSON, one slot per table. A table is read
 * and decoded on first use, then served from memory; each commit merges its entries there and
 * rewrites the whole slot. Every value is wrapped in an object naming its kind, such as {"int":3},
 * so it comes back as the type it was saved as. A slot that cannot be parsed is copied aside
 * before anything overwrites it, and if that copy fails the table is frozen: it still changes in
 * memory but is no longer written.
 */
#include "platform/web/slot_storage.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <limits>

#include "core/config_error.h"
#include "core/log.h"
#include "core/strict_json.h"

namespace platform::web {

namespace {

// Accepts exactly one member whose name and JSON type agree, so {"int":3.5} and
// {"int":1,"text":"a"} are both refused. On false, out is untouched.
bool decodeValue(const core::JsonValue& v, core::StoredValue& out) {
    if (!v.isObject()) return false;
    auto members = v.members();
    if (members.size() != 1) return false;
    const auto& [kind, value] = members.front();
    if (kind == "int" && value.isInteger()) {
        // An integer outside 32 bits is refused here, since the cast below would quietly change
        // it.
        if (value.checkInteger(std::numeric_limits<std::int32_t>::min(),
                               std::numeric_limits<std::int32_t>::max()))
            return false;
        out = static_cast<std::int32_t>(value.asInteger());
        return true;
    }
    if (kind == "real" && value.isNumber()) {
        out = static_cast<float>(value.asNumber());
        return true;
    }
    if (kind == "text" && value.isText()) {
        out = value.asText();
        return true;
    }
    return false;
}

// The length of the well-formed UTF-8 sequence at text[i], or 0 when it is not one (a stray
// byte, an overlong form, a surrogate, beyond U+10FFFF, cut short).
std::size_t utf8Length(const std::string& text, std::size_t i) {
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    unsigned char b = byte(i);
    if (b < 0x80) return 1;
    // Lead bytes below 0xC2 are continuation bytes or could only start overlong forms. For
    // example, C3 A9 gives n = 2, and A9 & C0 is 80, so the pair is accepted.
    std::size_t n = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC2 ? 2 : 0;
    if (n == 0 || b > 0xF4 || i + n > text.size()) return 0;
    for (std::size_t k = 1; k < n; ++k)
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
    unsigned char second = byte(i + 1);
    if (b == 0xE0 && second < 0xA0) return 0;  // overlong
    if (b == 0xED && second > 0x9F) return 0;  // a surrogate
    if (b == 0xF0 && second < 0x90) return 0;  // overlong
    if (b == 0xF4 && second > 0x8F) return 0;  // beyond U+10FFFF
    return n;
}

void appendText(std::string& out, const std::string& text) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    for (std::size_t i = 0; i < text.size();) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        std::size_t n = utf8Length(text, i);
        if (n == 0) {
            // A replacement character rather than a table no reader takes, or a failed save.
            out += "\xEF\xBF\xBD";
            // Only one byte is skipped, so a good character after a bad byte survives: C3 41
            // becomes the replacement character followed by "A".
            ++i;
            continue;
        }
        if (n > 1) {
            out.append(text, i, n);
        } else if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            switch (c) {
                case '\b':
                    out += "\\b";
                    break;
                case '\f':
                    out += "\\f";
                    break;
                case '\n':
                    out += "\\n";
                    break;
                case '\r':
                    out += "\\r";
                    break;
                case '\t':
                    out += "\\t";
                    break;
                default:
                    out += "\\u00";
                    out += kHex[c >> 4];
                    out += kHex[c & 15];
            }
        } else {
            out += static_cast<char>(c);
        }
        i += n;
    }
    out += '"';
}

// The shortest text that reads back as the same double, always with a point or an exponent so
// that it reads back as a real, not an int.
void appendReal(std::string& out, double value) {
    // The longest shortest-form double takes 24 characters, so 32 always suffice and the error
    // code needs no check.
    char buf[32];
    auto done = std::to_chars(buf, buf + sizeof buf, value);
    std::string_view digits(buf, static_cast<std::size_t>(done.ptr - buf));
    out += digits;
    if (digits.find_first_of(".e") == std::string_view::npos) out += ".0";
}

}  // namespace

// The map is walked in key order, so equal tables always give the same text. A table with one
// entry looks like {"coins":{"int":3}}.
std::string encodeTable(const std::map<std::string, core::StoredValue>& table) {
    std::string out = "{";
    for (const auto& [key, value] : table) {
        // A length above 1 means an entry already follows the opening brace.
        if (out.size() > 1) out += ',';
        appendText(out, key);
        out += ":{";
        if (const auto* i = std::get_if<std::int32_t>(&value)) {
            out += "\"int\":";
            out += std::to_string(*i);
        } else if (const auto* r = std::get_if<float>(&value)) {
            // JSON has no infinity or NaN; a stored one reads back as the nearest it can say.
            out += "\"real\":";
            // The float is widened exactly, so 0.1f is written as 0.10000000149011612 and narrows
            // back to the same float.
            appendReal(out, std::isfinite(*r) ? static_cast<double>(*r) : 0.0);
        } else {
            out += "\"text\":";
            appendText(out, std::get<std::string>(value));
        }
        out += '}';
    }
    out += '}';
    return out;
}

// Returns false, with the reason in why and out left empty, only when the text as a whole is no
// table. A single bad value is merely counted in skipped, so the remaining entries are still
// loaded.
bool decodeTable(const std::string& text, std::map<std::string, core::StoredValue>& out,
                 int& skipped, std::string& why) {
    out.clear();
    skipped = 0;
    core::JsonDocument doc;
    try {
        doc = core::parseJson(text, "the table");
    } catch (const core::ConfigError& e) {
        why = std::string("not JSON: ") + e.what();
        return false;
    }
    core::JsonValue root(doc.root());
    if (!root.isObject()) {
        why = "not a table of keys";
        return false;
    }
    for (const auto& [key, value] : root.members()) {
        core::StoredValue v;
        if (decodeValue(value, v))
            out.emplace(key, std::move(v));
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
    // The entry is created before the slot is read, so a missing or unreadable slot is also
    // remembered, as an empty table, and not read again.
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
    // The copy has to be made now, because the next commit replaces the original slot. The time in
    // the name keeps copies from different seconds apart.
    const std::string aside = slot + ".broken-" + std::to_string(std::time(nullptr));
    if (slots_->write(aside, *text)) {
        log_.line("prefs: " + slots_->where(slot) + " is not a readable table (" + why +
                  "); kept it as " + slots_->where(aside) + " and started it afresh");
    } else {
        // commit looks at this set and leaves the slot alone, so the only copy of the old text is
        // not overwritten.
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
    // Loading comes first for two reasons: the whole slot is rewritten, so stored keys absent from
    // entries must be in memory, and loading is what may freeze the table.
    Table& t = table(name);
    // Memory is updated even when saving then fails, so this session still sees the new values,
    // and a later successful commit writes them too.
    for (const core::StoredEntry& e : entries)
        t.insert_or_assign(e.key, e.value);
    if (frozen_.count(name)) return false;
    const std::string slot = slotName(name);
    if (slots_->write(slot, encodeTable(t))) return true;
    log_.line("prefs: could not write " + slots_->where(slot));
    return false;
}

}  // namespace platform::web
