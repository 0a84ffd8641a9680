// The small parts of the online service's client: the service address as a player types it, and
// the store's record of the reports that wait.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "core/config_error.h"
#include "core/log.h"
#include "core/memory_storage.h"
#include "services/online_ledger.h"
#include "services/service_default.h"
#include "services/service_url.h"
#include "state/gpgs_ids.h"

namespace {

TEST(ServiceUrlTest, ReadsAnAddressOrSaysWhatIsWrongWithIt) {
    struct Case {
        const char* text;
        bool ok;
        const char* origin;  // or a piece of the complaint
        const char* prefix;
    };
    const Case cases[] = {
        {"http://127.0.0.1:8080", true, "http://127.0.0.1:8080", ""},
        {"http://localhost", true, "http://localhost:80", ""},
        {"https://rooms.example", true, "https://rooms.example:443", ""},
        {"http://host:9000/game/", true, "http://host:9000", "/game"},
        {"http://host:65535/a/b", true, "http://host:65535", "/a/b"},
        {"ftp://host", false, "starts with http", ""},
        {"host:8080", false, "starts with http", ""},
        {"http://", false, "no host", ""},
        {"http://:8080", false, "no host", ""},
        {"http://host:0", false, "port", ""},
        {"http://host:65536", false, "port", ""},
        {"http://host:80a", false, "port", ""},
        {"http://host:", false, "port", ""},
        {"http://user@host", false, "host may hold", ""},
        {"http://ho st", false, "host may hold", ""},
        {"http://host/a?b=1", false, "path may hold", ""},
        {"http://host/a#frag", false, "path may hold", ""},
        {"http://host/a b", false, "path may hold", ""},
        {"http://host/\x01", false, "path may hold", ""},
    };
    for (const Case& c : cases) {
        std::string why;
        auto url = services::parseServiceUrl(c.text, why);
        ASSERT_EQ(url.has_value(), c.ok) << c.text << ": " << why;
        if (url) {
            EXPECT_EQ(url->origin(), c.origin) << c.text;
            EXPECT_EQ(url->prefix, c.prefix) << c.text;
        } else {
            EXPECT_NE(why.find(c.origin), std::string::npos) << c.text << ": " << why;
        }
    }
}

services::OnlineReport score(std::string id, std::int64_t s) {
    services::OnlineReport r;
    r.id = std::move(id);
    r.account = "a1";
    r.target = "board";
    r.score = s;
    return r;
}

TEST(OnlineLedgerTest, KeepsItsReportsAndAccountsAcrossRunsAndTheDeviceKeyForGood) {
    core::MemoryStorage storage;
    core::Log log;
    log.setEcho(false);
    std::string key;
    {
        services::OnlineLedger ledger(storage, log);
        key = ledger.deviceKey();
        services::OnlineAccount& a = ledger.addAccount("미나");
        a.player = "p-1";
        a.token = std::string(64, 'a');
        ledger.setCurrent(a.local);
        ledger.add(score("r1", 65));
        services::OnlineReport p;
        p.id = "r2";
        p.account = a.local;
        p.kind = services::OnlineReport::Kind::Progress;
        p.target = "ach";
        p.percent = 0.1 + 0.2;  // kept to the last bit
        ledger.add(p);
        ledger.add(score("r3", 9007199254740993));
        ledger.remove("r1");
        ASSERT_TRUE(ledger.save());
    }
    services::OnlineLedger again(storage, log);
    EXPECT_EQ(again.deviceKey(), key);
    EXPECT_EQ(key.size(), 64u);
    EXPECT_EQ(key.find_first_not_of("0123456789abcdef"), std::string::npos);
    ASSERT_NE(again.current(), nullptr);
    EXPECT_EQ(again.current()->name, "미나");
    EXPECT_EQ(again.current()->player, "p-1");
    ASSERT_EQ(again.reports().size(), 2u);
    EXPECT_EQ(again.reports()[0].id, "r2");
    EXPECT_EQ(again.reports()[0].percent, 0.1 + 0.2);
    EXPECT_EQ(again.reports()[1].score, 9007199254740993);
    // Two devices never share a key.
    core::MemoryStorage other;
    EXPECT_NE(services::OnlineLedger(other, log).deviceKey(), key);
}

// A store written before seeds were dealt reads as it did; the seed in hand and a score's ticket
// and replay (a file of many lines) come back as kept.
TEST(OnlineLedgerTest, ALedgerFromBeforeDealtSeedsLoadsAndTheDaysSeedAndReplayComeBack) {
    core::MemoryStorage storage;
    core::Log log;
    log.setEcho(false);
    storage.commit("online",
                   {{"deviceKey", std::string(64, 'b')},
                    {"current", "a1"},
                    {"accounts", R"([{"local":"a1","name":"Mina","player":"p-1","token":"t",)"
                                 R"("leaving":false}])"},
                    {"reports", R"([{"id":"r1","account":"a1","kind":"score",)"
                                R"("target":"board","score":65}])"}});
    const std::string replay = "{\"replay\":1}\n[41,\"key\",\"S\"]\n{\"outcome\":\"미나\"}\n";
    {
        services::OnlineLedger old(storage, log);
        EXPECT_FALSE(log.has("cannot be read"));
        ASSERT_NE(old.current(), nullptr);
        EXPECT_FALSE(old.current()->ticket.has_value());
        ASSERT_EQ(old.reports().size(), 1u);
        EXPECT_EQ(old.reports()[0].score, 65);
        EXPECT_TRUE(old.reports()[0].ticket.empty());
        old.current()->ticket =
            services::OnlineTicket{std::string(32, 'c'), "board", 9007199254740991, 1797811200};
        services::OnlineReport day = score("r2", 6);
        day.ticket = std::string(32, 'd');
        day.replay = replay;
        old.add(day);
        ASSERT_TRUE(old.save());
    }
    services::OnlineLedger again(storage, log);
    ASSERT_NE(again.current(), nullptr);
    ASSERT_TRUE(again.current()->ticket.has_value());
    EXPECT_EQ(again.current()->ticket->id, std::string(32, 'c'));
    EXPECT_EQ(again.current()->ticket->leaderboard, "board");
    EXPECT_EQ(again.current()->ticket->seed, 9007199254740991);
    EXPECT_EQ(again.current()->ticket->expires, 1797811200);
    ASSERT_EQ(again.reports().size(), 2u);
    EXPECT_TRUE(again.reports()[0].ticket.empty());
    EXPECT_EQ(again.reports()[1].ticket, std::string(32, 'd'));
    EXPECT_EQ(again.reports()[1].replay, replay);
}

TEST(OnlineLedgerTest, AnUnreadableRecordIsKeptAsideNotOverwritten) {
    core::MemoryStorage storage;
    core::Log log;
    log.setEcho(false);
    const std::string broken = "[{\"id\":\"r1\",\"kind\":\"score\"";  // cut short
    storage.commit("online", {{"reports", broken}});
    services::OnlineLedger ledger(storage, log);
    EXPECT_TRUE(ledger.reports().empty());
    EXPECT_TRUE(log.has("cannot be read"));
    ledger.add(score("r2", 5));
    ASSERT_TRUE(ledger.save());
    bool kept = false;
    for (const core::StoredEntry& e : storage.loadAll("online"))
        if (e.key == "reports.unreadable") kept = std::get<std::string>(e.value) == broken;
    EXPECT_TRUE(kept);
}

// The services file may name the service the game uses by default; the identifiers read past it,
// and an address that is none is refused with the file's line.
TEST(ServiceDefaultTest, TheServicesFileMayNameTheDefaultService) {
    namespace fs = std::filesystem;
    const fs::path dir =
        fs::temp_directory_path() / ("studyroom-default-" + std::to_string(getpid()));
    fs::create_directories(dir);
    std::ifstream shipped(std::string(STUDYROOM_GAME_DATA_DIR) + "/game-services.json");
    const nlohmann::json ids = nlohmann::json::parse(shipped);
    struct Case {
        const char* what;
        nlohmann::json service;  // null: no such key
        const char* url;         // or a piece of the complaint
        bool ok;
    };
    const Case cases[] = {
        {"none named", nullptr, "", true},
        {"an address", "http://127.0.0.1:8080", "http://127.0.0.1:8080", true},
        {"not an address", "rooms.example", ": line 21: \"service\" is \"rooms.example\"", false},
        {"a number", 8080, "expected text", false},
    };
    const std::string path = (dir / "game-services.json").string();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        nlohmann::json j = ids;
        if (!c.service.is_null()) j["service"] = c.service;
        std::ofstream(path) << j.dump(2);
        EXPECT_NO_THROW(state::GPGSIds::load(path));
        try {
            EXPECT_EQ(services::defaultServiceUrl(path), c.url);
            EXPECT_TRUE(c.ok);
        } catch (const core::ConfigError& e) {
            EXPECT_FALSE(c.ok) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.url), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
        }
    }
    fs::remove_all(dir);
}

}  // namespace
