#include "state/gpgs_ids.h"

#include <array>
#include <cctype>
#include <map>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "core/config_error.h"
#include "core/engine.h"
#include "core/strict_json.h"

namespace state {

namespace {

struct Field {
    std::string_view name;
    std::string GPGSIds::*value;
};

// The stage achievements come first, in stage order (stageClear relies on it).
const std::array<Field, 19> kFields{{
    {"achievement_stage1_clear", &GPGSIds::achievement_stage1_clear},
    {"achievement_stage2_clear", &GPGSIds::achievement_stage2_clear},
    {"achievement_stage3_clear", &GPGSIds::achievement_stage3_clear},
    {"achievement_stage4_clear", &GPGSIds::achievement_stage4_clear},
    {"achievement_stage5_clear", &GPGSIds::achievement_stage5_clear},
    {"achievement_stage6_clear", &GPGSIds::achievement_stage6_clear},
    {"achievement_stage7_clear", &GPGSIds::achievement_stage7_clear},
    {"achievement_drawing", &GPGSIds::achievement_drawing},
    {"achievement_computer", &GPGSIds::achievement_computer},
    {"achievement_pone", &GPGSIds::achievement_pone},
    {"achievement_zzz", &GPGSIds::achievement_zzz},
    {"achievement_studying", &GPGSIds::achievement_studying},
    {"achievement_yummy", &GPGSIds::achievement_yummy},
    {"achievement_pro_starver", &GPGSIds::achievement_pro_starver},
    {"achievement_daddy", &GPGSIds::achievement_daddy},
    {"achievement_fruits", &GPGSIds::achievement_fruits},
    {"achievement_my_phone_was_stolen", &GPGSIds::achievement_my_phone_was_stolen},
    {"achievement_dog", &GPGSIds::achievement_dog},
    {"leaderboard_leaderboard", &GPGSIds::leaderboard_leaderboard},
}};

// Letters and digits mix freely in issued identifiers; separators and their places do not.
std::string formOf(const std::string& id) {
    std::string form = id;
    for (char& c : form)
        if (std::isalnum(static_cast<unsigned char>(c))) c = 'x';
    return form;
}

std::string inQuotes(std::string_view s) {
    // Built by appending: g++ 12 warns falsely about literal + string here at -O2.
    std::string out(1, '"');
    out.append(s);
    out += '"';
    return out;
}

using Values = std::array<std::string, kFields.size()>;

Values readValues(const std::string& path, const nlohmann::json& j) {
    std::vector<std::string_view> names;
    for (const auto& f : kFields)
        names.push_back(f.name);
    // The online service's default address sits beside the identifiers; its reader checks it.
    names.push_back("service");
    // Unknown names are refused first: one is usually a misspelling of a name that would
    // otherwise be reported missing.
    core::JsonFields fields(j, core::JsonPlace(path), names);
    Values values;
    for (std::size_t i = 0; i < kFields.size(); ++i) {
        values[i] = fields.text(kFields[i].name, std::nullopt);
        if (values[i].empty()) fields.at(kFields[i].name).fail("is empty");
    }
    return values;
}

// The form most identifiers share is taken as the right one; the first that differs is named.
void checkForms(const std::string& path, const core::JsonDocument& doc, const Values& values) {
    std::map<std::string, int> counts;
    for (const auto& v : values)
        ++counts[formOf(v)];
    std::size_t model = 0;
    for (std::size_t i = 1; i < values.size(); ++i)
        if (counts[formOf(values[i])] > counts[formOf(values[model])]) model = i;
    const std::string form = formOf(values[model]);
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (formOf(values[i]) == form) continue;
        const std::string name = "line " + std::to_string(doc.lineOf(kFields[i].name)) + ": " +
                                 inQuotes(kFields[i].name) + " is " + inQuotes(values[i]);
        const std::string like =
            "like " + inQuotes(kFields[model].name) + " (" + inQuotes(values[model]) + ")";
        if (values[i].size() != form.size())
            throw core::ConfigError(path + ": " + name + ", " + std::to_string(values[i].size()) +
                                    " characters, but the identifiers are " +
                                    std::to_string(form.size()) + " characters long, " + like);
        throw core::ConfigError(path + ": " + name + ", which is not of the form of the others, " +
                                like);
    }
}

// The service issues each achievement and leaderboard its own identifier; two the same would
// send one's reports to the other.
void checkDistinct(const std::string& path, const core::JsonDocument& doc, const Values& values) {
    std::map<std::string_view, std::size_t> first;
    for (std::size_t i = 0; i < values.size(); ++i) {
        auto [at, fresh] = first.emplace(values[i], i);
        if (fresh) continue;
        const std::size_t j = at->second;
        throw core::ConfigError(
            path + ": line " + std::to_string(doc.lineOf(kFields[i].name)) + ": " +
            inQuotes(kFields[i].name) + " has the identifier of " + inQuotes(kFields[j].name) +
            " (line " + std::to_string(doc.lineOf(kFields[j].name)) + "); each needs its own");
    }
}

}  // namespace

GPGSIds GPGSIds::load(const std::string& path) {
    const core::JsonDocument doc = core::readJsonFile(path);
    const Values values = readValues(path, doc.root());
    checkForms(path, doc, values);
    checkDistinct(path, doc, values);
    GPGSIds ids;
    for (std::size_t i = 0; i < kFields.size(); ++i)
        ids.*kFields[i].value = values[i];
    return ids;
}

const std::string& GPGSIds::stageClear(int n) const {
    if (n < 1 || n > 7)
        throw std::out_of_range("GPGSIds::stageClear: no stage " + std::to_string(n));
    return this->*kFields[static_cast<std::size_t>(n - 1)].value;
}

GPGSIds& gpgsIds(const core::Engine& engine) {
    return engine.state<GPGSIds>();
}

}  // namespace state
