#include "services/online_ledger.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace services {

namespace {

const char* const kTable = "online";
const char* const kDeviceKey = "deviceKey";
const char* const kCurrent = "current";
const char* const kAccounts = "accounts";
const char* const kReports = "reports";

std::string randomHex(int words) {
    std::random_device device;
    static const char* const kDigits = "0123456789abcdef";
    std::string out;
    for (int i = 0; i < words; ++i) {
        std::uint32_t w = device();
        for (int d = 0; d < 8; ++d, w >>= 4)
            out.push_back(kDigits[w & 0xF]);
    }
    return out;
}

const char* kindName(OnlineReport::Kind k) {
    return k == OnlineReport::Kind::Score ? "score" : "progress";
}

nlohmann::json toJson(const OnlineAccount& a) {
    nlohmann::json j = {{"local", a.local}, {"name", a.name},       {"player", a.player},
                        {"token", a.token}, {"leaving", a.leaving}, {"refused", a.refused}};
    if (a.ticket)
        j["ticket"] = {{"id", a.ticket->id},
                       {"leaderboard", a.ticket->leaderboard},
                       {"seed", a.ticket->seed},
                       {"expires", a.ticket->expires}};
    return j;
}

nlohmann::json toJson(const OnlineReport& r) {
    nlohmann::json j = {
        {"id", r.id}, {"account", r.account}, {"kind", kindName(r.kind)}, {"target", r.target}};
    if (r.kind == OnlineReport::Kind::Score)
        j["score"] = r.score;
    else
        j["percent"] = r.percent;
    if (!r.ticket.empty()) {
        j["ticket"] = r.ticket;
        j["replay"] = r.replay;
    }
    return j;
}

OnlineAccount accountOf(const nlohmann::json& j) {
    OnlineAccount a;
    a.local = j.at("local").get<std::string>();
    a.name = j.at("name").get<std::string>();
    a.player = j.at("player");
    a.token = j.at("token").get<std::string>();
    a.leaving = j.at("leaving").get<bool>();
    a.refused = j.value("refused", false);
    // Ledgers written before seeds were dealt hold none.
    if (j.contains("ticket")) {
        const nlohmann::json& t = j.at("ticket");
        a.ticket =
            OnlineTicket{t.at("id").get<std::string>(), t.at("leaderboard").get<std::string>(),
                         t.at("seed").get<std::int64_t>(), t.at("expires").get<std::int64_t>()};
    }
    return a;
}

OnlineReport reportOf(const nlohmann::json& j) {
    OnlineReport r;
    r.id = j.at("id").get<std::string>();
    r.account = j.at("account").get<std::string>();
    const std::string kind = j.at("kind").get<std::string>();
    if (kind != "score" && kind != "progress") throw std::runtime_error("unknown kind " + kind);
    r.kind = kind == "score" ? OnlineReport::Kind::Score : OnlineReport::Kind::Progress;
    r.target = j.at("target").get<std::string>();
    if (r.kind == OnlineReport::Kind::Score)
        r.score = j.at("score").get<std::int64_t>();
    else
        r.percent = j.at("percent").get<double>();
    if (j.contains("ticket")) {
        r.ticket = j.at("ticket").get<std::string>();
        r.replay = j.at("replay").get<std::string>();
    }
    return r;
}

}  // namespace

std::string OnlineLedger::randomId() {
    return randomHex(4);
}

OnlineLedger::OnlineLedger(core::Storage& storage, core::Log& log) : storage_(storage), log_(log) {
    load();
}

void OnlineLedger::load() {
    std::vector<core::StoredEntry> aside;
    for (const core::StoredEntry& e : storage_.loadAll(kTable)) {
        const auto* text = std::get_if<std::string>(&e.value);
        if (!text) continue;
        if (e.key == kDeviceKey) deviceKey_ = *text;
        if (e.key == kCurrent) current_ = *text;
        if (e.key != kAccounts && e.key != kReports) continue;
        try {
            const nlohmann::json list = nlohmann::json::parse(*text);
            if (e.key == kAccounts)
                for (const auto& j : list)
                    accounts_.push_back(accountOf(j));
            else
                for (const auto& j : list)
                    reports_.push_back(reportOf(j));
        } catch (const std::exception& ex) {
            // Never overwritten in silence: kept beside, under a name of its own.
            log_.line(std::string("online service: the stored ") + e.key + " cannot be read (" +
                      ex.what() + "); kept aside as " + e.key + ".unreadable");
            aside.push_back({e.key + ".unreadable", *text});
            if (e.key == kAccounts) accounts_.clear();
            if (e.key == kReports) reports_.clear();
        }
    }
    if (deviceKey_.size() != 64 ||
        deviceKey_.find_first_not_of("0123456789abcdef") != std::string::npos) {
        deviceKey_ = randomHex(8);
        unsaved_ = true;
    }
    if (!aside.empty()) storage_.commit(kTable, aside);
    if (unsaved_) save();
}

const std::string& OnlineLedger::deviceKey() {
    return deviceKey_;
}

OnlineAccount* OnlineLedger::account(const std::string& local) {
    if (local.empty()) return nullptr;
    for (OnlineAccount& a : accounts_)
        if (a.local == local) return &a;
    return nullptr;
}

const OnlineAccount* OnlineLedger::account(const std::string& local) const {
    return const_cast<OnlineLedger&>(*this).account(local);
}

OnlineAccount* OnlineLedger::accountNamed(const std::string& name) {
    for (OnlineAccount& a : accounts_)
        if (a.name == name && !a.refused) return &a;
    return nullptr;
}

OnlineAccount& OnlineLedger::addAccount(const std::string& name) {
    OnlineAccount a;
    a.local = randomId();
    a.name = name;
    accounts_.push_back(std::move(a));
    return accounts_.back();
}

void OnlineLedger::remove(const std::string& reportId) {
    reports_.erase(std::remove_if(reports_.begin(), reports_.end(),
                                  [&](const OnlineReport& r) { return r.id == reportId; }),
                   reports_.end());
}

bool OnlineLedger::save() {
    nlohmann::json accounts = nlohmann::json::array(), reports = nlohmann::json::array();
    for (const OnlineAccount& a : accounts_)
        accounts.push_back(toJson(a));
    for (const OnlineReport& r : reports_)
        reports.push_back(toJson(r));
    const std::vector<core::StoredEntry> entries = {{kDeviceKey, deviceKey_},
                                                    {kCurrent, current_},
                                                    {kAccounts, accounts.dump()},
                                                    {kReports, reports.dump()}};
    unsaved_ = !storage_.commit(kTable, entries);
    if (unsaved_ && !failing_)
        log_.line("online service: could not save the waiting reports; will retry");
    failing_ = unsaved_;
    return !unsaved_;
}

}  // namespace services
