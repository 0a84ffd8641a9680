// The browser build's store: tables as JSON texts in slots (local storage on the page, files
// under node), read back exactly, and a slot that is not a table never overwritten unread.
#include "platform/web/slot_storage.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "app/session/session.h"
#include "core/engine.h"
#include "core/log.h"
#include "core/prefs.h"
#include "platform/web/file_slots.h"
#include "tests/game_session.h"

namespace fs = std::filesystem;

namespace {

using platform::web::SlotStorage;

struct TempDir {
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "studyroom-slots-XXXXXX").string();
        path = mkdtemp(pattern.data());
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    std::string path;
};

// Slots in memory that can refuse some writes, like a full or locked-down browser storage.
class FakeSlots : public platform::web::TextSlots {
  public:
    explicit FakeSlots(std::map<std::string, std::string>& texts) : texts_(texts) {}
    std::optional<std::string> read(const std::string& name) override {
        auto it = texts_.find(name);
        if (it == texts_.end()) return std::nullopt;
        return it->second;
    }
    bool write(const std::string& name, const std::string& text) override {
        if (refuseAll) return false;
        texts_[name] = text;
        return true;
    }
    bool persistent() const override { return true; }
    std::string where(const std::string& name) const override { return "slot " + name; }
    bool refuseAll = false;

  private:
    std::map<std::string, std::string>& texts_;
};

std::string fileText(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(SlotStorage, PrefsComeBackExactlyFromTheFilesOfANewProcess) {
    TempDir dir;
    {
        core::Log log;
        log.setEcho(false);
        auto storage = platform::web::openFolderStorage(dir.path, log);
        ASSERT_FALSE(storage->inMemory());
        core::Prefs prefs(*storage, log);
        prefs.setInt("Stage", 3);
        prefs.setFloat("MusicVolume", 0.1f);  // not exact in binary
        prefs.setString("Name", "하루 \"day\"\n");
        prefs.flush();
        prefs.setInt("Stage", 4);  // a later frame overwrites one key only
        prefs.flush();
    }
    core::Log log;
    log.setEcho(false);
    auto storage = platform::web::openFolderStorage(dir.path, log);
    core::Prefs prefs(*storage, log);
    EXPECT_EQ(prefs.getInt("Stage", 0), 4);
    EXPECT_EQ(prefs.getFloat("MusicVolume", 0), 0.1f);
    EXPECT_EQ(prefs.getString("Name", ""), "하루 \"day\"\n");
    EXPECT_TRUE(log.lines().empty());
}

TEST(SlotStorage, AnUnreadableTableIsKeptAsideAndStartsEmpty) {
    for (const char* broken : {"{\"Stage\": {\"int\": 3", "[1, 2]", "\xff\xfe"}) {
        SCOPED_TRACE(broken);
        std::map<std::string, std::string> texts{{SlotStorage::slotName("prefs"), broken}};
        core::Log log;
        log.setEcho(false);
        SlotStorage storage(std::make_unique<FakeSlots>(texts), log);
        EXPECT_TRUE(storage.loadAll("prefs").empty());
        ASSERT_TRUE(log.has("is not a readable table"));
        std::string aside;
        for (const auto& [name, text] : texts)
            if (name.rfind(SlotStorage::slotName("prefs") + ".broken-", 0) == 0) aside = text;
        EXPECT_EQ(aside, broken);
        EXPECT_TRUE(storage.commit("prefs", {{"Stage", std::int32_t{1}}}));
        EXPECT_NE(texts[SlotStorage::slotName("prefs")], broken);
    }
}

TEST(SlotStorage, AnUnreadableTableThatCannotBeCopiedIsNeverOverwritten) {
    std::map<std::string, std::string> texts{{SlotStorage::slotName("prefs"), "not json"}};
    core::Log log;
    log.setEcho(false);
    auto slots = std::make_unique<FakeSlots>(texts);
    FakeSlots& fake = *slots;
    fake.refuseAll = true;
    SlotStorage storage(std::move(slots), log);
    EXPECT_TRUE(storage.loadAll("prefs").empty());
    fake.refuseAll = false;  // the storage has room again, but the table is still unread
    EXPECT_FALSE(storage.commit("prefs", {{"Stage", std::int32_t{1}}}));
    EXPECT_EQ(texts[SlotStorage::slotName("prefs")], "not json");
    EXPECT_NE(storage.savingOff(), "");
    // Another table is unaffected.
    EXPECT_TRUE(storage.commit("scores", {{"best", 1.5f}}));
}

TEST(SlotStorage, ValuesOfAnUnknownShapeAreSkippedAndTheRestKept) {
    std::map<std::string, std::string> texts{
        {SlotStorage::slotName("prefs"),
         R"({"a": {"int": 7}, "b": {"int": 1.5}, "c": {"real": 2}, "d": "x",)"
         R"( "e": {"int": 99999999999}, "f": {"text": "t"}, "g": {"int": 1, "real": 2}})"}};
    core::Log log;
    log.setEcho(false);
    SlotStorage storage(std::make_unique<FakeSlots>(texts), log);
    std::map<std::string, core::StoredValue> got;
    for (auto& e : storage.loadAll("prefs"))
        got.emplace(e.key, e.value);
    std::map<std::string, core::StoredValue> want{
        {"a", std::int32_t{7}}, {"c", 2.0f}, {"f", std::string("t")}};
    EXPECT_EQ(got, want);
    EXPECT_TRUE(log.has("skipped 4 values of table prefs"));
}

TEST(SlotStorage, AFailedWriteIsReportedAndTheNextOneSavesEverything) {
    std::map<std::string, std::string> texts;
    core::Log log;
    log.setEcho(false);
    auto slots = std::make_unique<FakeSlots>(texts);
    FakeSlots& fake = *slots;
    SlotStorage storage(std::move(slots), log);
    fake.refuseAll = true;
    EXPECT_FALSE(storage.commit("prefs", {{"a", std::int32_t{1}}}));
    EXPECT_TRUE(log.has("could not write"));
    fake.refuseAll = false;
    EXPECT_TRUE(storage.commit("prefs", {{"b", std::int32_t{2}}}));
    SlotStorage again(std::make_unique<FakeSlots>(texts), log);
    EXPECT_EQ(again.loadAll("prefs").size(), 2u);
}

TEST(FileSlots, AFolderThatCannotBeMadeGivesAStoreInMemory) {
    TempDir dir;
    std::ofstream(dir.path + "/file") << "x";
    core::Log log;
    log.setEcho(false);
    auto storage = platform::web::openFolderStorage(dir.path + "/file/sub", log);
    EXPECT_TRUE(storage->inMemory());
    EXPECT_NE(storage->savingOff(), "");
    EXPECT_TRUE(log.has("cannot use the data folder"));
    EXPECT_EQ(fileText(dir.path + "/file"), "x");
}

// Slots that forget everything, as a browser does that keeps nothing for the page.
class ForgetfulSlots : public platform::web::TextSlots {
  public:
    std::optional<std::string> read(const std::string&) override { return std::nullopt; }
    bool write(const std::string&, const std::string&) override { return true; }
    bool persistent() const override { return false; }
    std::string where(const std::string& name) const override { return "memory " + name; }
};

// A store of the page or of the node program that keeps nothing: the game plays and the player
// reads why on screen, on the first scene and on the next.
TEST(SlotStorage, AStoreThatKeepsNothingIsSaidOnScreen) {
    struct Case {
        const char* what;
        std::function<std::unique_ptr<core::Storage>(const std::string&, core::Log&)> open;
        const char* reason;
    };
    const Case cases[] = {
        {"a browser that keeps nothing",
         [](const std::string&, core::Log& log) -> std::unique_ptr<core::Storage> {
             return std::make_unique<SlotStorage>(std::make_unique<ForgetfulSlots>(), log);
         },
         "this browser keeps nothing for the page"},
        {"the node program on a folder it cannot make",
         [](const std::string& dir, core::Log& log) {
             return platform::web::openFolderStorage(dir + "/file/sub", log);
         },
         "the save folder cannot be written"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        std::ofstream(dir.path + "/file") << "x";
        app::SessionOptions o = testing_support::gameSessionOptions();
        o.saveDir = dir.path;
        o.openStore = c.open;
        o.language = "en";
        app::Session session(o);
        for (const char* scene : {"Main", "StageSelect"}) {
            SCOPED_TRACE(scene);
            session.engine().loadSceneNow(scene);
            session.step();
            core::Object* notice = session.engine().findShown(app::Session::kNoticeName);
            ASSERT_NE(notice, nullptr);
            EXPECT_EQ(notice->label()->text,
                      std::string("Progress is not being saved: ") + c.reason);
        }
    }
}

// The node program saving over and over while the slot is read, then killed in the middle of a
// save: the slot's file is always one whole text, the one before or the one being written, never
// a piece of either.
TEST(FileSlots, AKillInTheMiddleOfAWriteNeverTearsTheFile) {
    TempDir dir;
    const std::string before = "{\"Stage\":{\"int\":3}}";
    const std::string after = "{\"Name\":{\"text\":\"" + std::string(1 << 20, 'x') + "\"}}";
    const std::string path = platform::web::FileSlots(dir.path).where("studyroom.prefs");
    ASSERT_TRUE(platform::web::FileSlots(dir.path).write("studyroom.prefs", before));
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        platform::web::FileSlots slots(dir.path);
        for (;;)
            slots.write("studyroom.prefs", after);
    }
    // Reads while the saves go on; the last one finds a save under way when it is killed.
    int torn = 0;
    for (int read = 0; read < 300; ++read) {
        const std::string text = fileText(path);
        if (text != before && text != after) ++torn;
    }
    std::error_code ec;
    for (long tries = 0; tries < 10'000'000 && !fs::exists(path + ".tmp", ec); ++tries) {
    }
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_EQ(torn, 0) << "reads that found a piece of a text";
    const std::string text = fileText(path);
    EXPECT_TRUE(text == before || text == after) << text.size() << " bytes";
}

}  // namespace
