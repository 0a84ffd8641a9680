#include "platform/sqlite/sqlite_storage.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "core/log.h"
#include "core/prefs.h"
#include "platform/sqlite/data_dir.h"
#include "tests/store_files.h"

namespace fs = std::filesystem;

namespace {

// One key per frame of the killed writer (appended: g++ 12 warns falsely about "f" + string).
std::string frameKey(std::int32_t frame) {
    std::string k = "f";
    k += std::to_string(frame);
    return k;
}

using namespace store_files;

class SqliteStorageTest : public ::testing::Test {
  protected:
    void SetUp() override { log.setEcho(false); }
    std::string dataDir() const { return dir.path.string(); }
    fs::path dbPath() const { return dir.path / "studyroom.db"; }

    TempDir dir;
    core::Log log;
};

TEST_F(SqliteStorageTest, ValuesSurviveClosingAndReopening) {
    const std::string hostileKey = "x'); DROP TABLE kv; --";
    {
        auto storage = platform::openSqliteStorage(dataDir(), log);
        ASSERT_FALSE(storage->inMemory());
        core::Prefs prefs(*storage, log);
        prefs.setInt("HighScore", 2147483647);
        prefs.setInt("negative", -2147483647 - 1);
        prefs.setFloat("backVol", 0.1f);
        prefs.setString("greeting", "인증성공");
        prefs.setString(hostileKey, std::string("a\0b", 3));
        ASSERT_TRUE(prefs.flush());
        ASSERT_TRUE(storage->commit("other", {{"HighScore", std::string("not the prefs one")}}));
    }
    auto storage = platform::openSqliteStorage(dataDir(), log);
    core::Prefs prefs(*storage, log);
    EXPECT_EQ(prefs.getInt("HighScore"), 2147483647);
    EXPECT_EQ(prefs.getInt("negative"), -2147483647 - 1);
    EXPECT_EQ(prefs.getFloat("backVol"), 0.1f);
    EXPECT_EQ(prefs.getString("greeting"), "인증성공");
    EXPECT_EQ(prefs.getString(hostileKey), std::string("a\0b", 3));
    EXPECT_EQ(storage->loadAll("other").size(), 1u) << "tables keep their own keys";
    EXPECT_TRUE(movedAside(dir.path).empty());
}

TEST_F(SqliteStorageTest, CreatesMissingFolders) {
    const fs::path nested = dir.path / "a" / "b";
    auto storage = platform::openSqliteStorage(nested.string(), log);
    EXPECT_FALSE(storage->inMemory());
    EXPECT_TRUE(fs::exists(nested / "studyroom.db"));
}

// The child plays "frames" that each write and flush; it is killed at an arbitrary point.
TEST_F(SqliteStorageTest, KilledProcessKeepsEveryFinishedFrame) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(fds[0]);
        core::Log childLog;
        childLog.setEcho(false);
        auto storage = platform::openSqliteStorage(dataDir(), childLog);
        if (storage->inMemory()) _exit(3);
        core::Prefs prefs(*storage, childLog);
        for (std::int32_t frame = 0;; ++frame) {
            prefs.setInt("frame", frame);
            prefs.setInt(frameKey(frame), frame);
            prefs.setFloat("studyTime", static_cast<float>(frame) * 0.5f);
            if (!prefs.flush()) _exit(4);
            // Only a frame whose flush returned is reported as finished.
            if (write(fds[1], &frame, sizeof frame) != sizeof frame) _exit(5);
        }
    }
    close(fds[1]);
    std::int32_t finished = -1;
    std::int32_t frame = 0;
    while (finished < 300 && read(fds[0], &frame, sizeof frame) == sizeof frame)
        finished = frame;
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    close(fds[0]);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped by itself, status " << status;
    ASSERT_GE(finished, 300);

    auto storage = platform::openSqliteStorage(dataDir(), log);
    ASSERT_FALSE(storage->inMemory());
    EXPECT_TRUE(movedAside(dir.path).empty()) << "a killed writer leaves a readable store";
    core::Prefs prefs(*storage, log);
    EXPECT_GE(prefs.getInt("frame", -1), finished);
    int missing = 0;
    for (std::int32_t f = 0; f <= finished; ++f)
        if (prefs.getInt(frameKey(f), -1) != f) ++missing;
    EXPECT_EQ(missing, 0);
}

struct BrokenCase {
    const char* what;
    void (*make)(const fs::path& db);
};

TEST_F(SqliteStorageTest, UnreadableFileIsMovedAsideAndAFreshStoreStarts) {
    const std::vector<BrokenCase> cases = {
        {"garbage bytes",
         [](const fs::path& db) { writeFile(db, std::string(5000, '\x5a') + "not a database"); }},
        {"a database of another program",
         [](const fs::path& db) {
             makeDatabase(db, "CREATE TABLE scores(name TEXT); INSERT INTO scores VALUES('x');");
         }},
        {"a kv table of another shape",
         [](const fs::path& db) {
             makeDatabase(db, "CREATE TABLE kv(a, b); INSERT INTO kv VALUES(1, 2);");
         }},
        // Our table, with something of someone else's beside it: a trigger that never ends
        // would hang the first save if the file were taken for ours.
        {"a store with a trigger of its own",
         [](const fs::path& db) {
             makeDatabase(db,
                          "CREATE TABLE kv(tbl TEXT NOT NULL, key TEXT NOT NULL, type INTEGER NOT "
                          "NULL, ival INTEGER, rval REAL, tval TEXT, PRIMARY KEY(tbl, key));"
                          "INSERT INTO kv VALUES('prefs', 'Meal', 0, 3, NULL, NULL);"
                          "CREATE TRIGGER forever AFTER INSERT ON kv BEGIN SELECT count(*) FROM "
                          "(WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) "
                          "SELECT x FROM c); END;");
         }},
        {"a store with a view of its own",
         [](const fs::path& db) {
             makeDatabase(db,
                          "CREATE TABLE kv(tbl TEXT NOT NULL, key TEXT NOT NULL, type INTEGER NOT "
                          "NULL, ival INTEGER, rval REAL, tval TEXT, PRIMARY KEY(tbl, key));"
                          "CREATE VIEW v AS SELECT * FROM kv;");
         }},
        {"a kv table of our columns but another definition",
         [](const fs::path& db) {
             makeDatabase(db,
                          "CREATE TABLE kv(tbl TEXT, key TEXT, type INTEGER, ival INTEGER, rval "
                          "REAL, tval TEXT, UNIQUE(tbl, key));");
         }},
        {"a store whose pages were overwritten",
         [](const fs::path& db) {
             makeDatabase(db,
                          "CREATE TABLE kv(tbl TEXT NOT NULL, key TEXT NOT NULL, type INTEGER NOT "
                          "NULL, ival INTEGER, rval REAL, tval TEXT, PRIMARY KEY(tbl, key));"
                          "INSERT INTO kv VALUES('prefs', 'Meal', 0, 3, NULL, NULL);");
             std::string bytes = readFile(db);
             for (std::size_t i = 100; i < bytes.size(); ++i)
                 bytes[i] = '\x7f';
             writeFile(db, bytes);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir d;
        const fs::path db = d.path / "studyroom.db";
        c.make(db);
        const std::string original = readFile(db);
        core::Log l;
        l.setEcho(false);

        auto storage = platform::openSqliteStorage(d.path.string(), l);
        ASSERT_FALSE(storage->inMemory());
        const auto aside = movedAside(d.path);
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(readFile(aside[0]), original) << "the player's file keeps every byte";
        EXPECT_TRUE(l.has(db.string()));
        EXPECT_TRUE(l.has(aside[0].string()));

        core::Prefs prefs(*storage, l);
        EXPECT_FALSE(prefs.has("Meal"));
        prefs.setInt("Meal", 1);
        EXPECT_TRUE(prefs.flush());

        core::Log again;
        again.setEcho(false);
        auto reopened = platform::openSqliteStorage(d.path.string(), again);
        EXPECT_EQ(core::Prefs(*reopened, again).getInt("Meal"), 1);
        EXPECT_EQ(movedAside(d.path).size(), 1u) << "the fresh store is not moved aside again";
    }
}

TEST_F(SqliteStorageTest, StatisticsOfAnAnalyzeLeaveTheStoreOurs) {
    { platform::openSqliteStorage(dataDir(), log)->commit("prefs", {{"Meal", std::int32_t{3}}}); }
    makeDatabase(dbPath(), "ANALYZE;");
    auto storage = platform::openSqliteStorage(dataDir(), log);
    EXPECT_TRUE(movedAside(dir.path).empty());
    EXPECT_EQ(core::Prefs(*storage, log).getInt("Meal"), 3);
}

TEST_F(SqliteStorageTest, EmptyFileIsAnEmptyStoreNotABrokenOne) {
    writeFile(dbPath(), "");
    auto storage = platform::openSqliteStorage(dataDir(), log);
    EXPECT_FALSE(storage->inMemory());
    EXPECT_TRUE(movedAside(dir.path).empty());
    EXPECT_TRUE(storage->commit("prefs", {{"Tutorial", std::int32_t{1}}}));
}

TEST_F(SqliteStorageTest, MovedAsideNamesNeverReplaceAnEarlierOne) {
    const char* oldTz = std::getenv("TZ");
    const std::optional<std::string> savedTz =
        oldTz ? std::optional<std::string>(oldTz) : std::nullopt;
    ASSERT_EQ(setenv("TZ", "UTC", 1), 0);
    tzset();
    const std::time_t when = 1709294400;  // 2024-03-01 12:00:00 UTC
    EXPECT_EQ(platform::brokenStoreName(dbPath(), when).filename(),
              "studyroom.db.broken-20240301-120000");
    writeFile(dir.path / "studyroom.db.broken-20240301-120000", "first");
    EXPECT_EQ(platform::brokenStoreName(dbPath(), when).filename(),
              "studyroom.db.broken-20240301-120000-1");
    writeFile(dir.path / "studyroom.db.broken-20240301-120000-1", "second");
    EXPECT_EQ(platform::brokenStoreName(dbPath(), when).filename(),
              "studyroom.db.broken-20240301-120000-2");
    if (savedTz)
        setenv("TZ", savedTz->c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

TEST_F(SqliteStorageTest, FolderThatCannotBeCreatedRunsInMemory) {
    // A regular file where a folder should be: no one, root included, can create below it.
    writeFile(dir.path / "afile", "x");
    auto storage = platform::openSqliteStorage((dir.path / "afile" / "sub").string(), log);
    EXPECT_TRUE(storage->inMemory());
    EXPECT_TRUE(log.has("progress will not be saved"));
    EXPECT_EQ(storage->savingOff(), "the save folder cannot be used");
    core::Prefs prefs(*storage, log);
    prefs.setInt("Meal", 1);
    EXPECT_FALSE(prefs.flush()) << "nothing reaches a disk; the key stays unsaved";
    EXPECT_EQ(prefs.getInt("Meal"), 1);
}

TEST_F(SqliteStorageTest, StorePathThatIsAFolderIsLeftAloneAndRunsInMemory) {
    fs::create_directory(dbPath());
    writeFile(dbPath() / "keep", "mine");
    auto storage = platform::openSqliteStorage(dataDir(), log);
    EXPECT_TRUE(storage->inMemory());
    EXPECT_TRUE(log.has("progress will not be saved"));
    EXPECT_EQ(readFile(dbPath() / "keep"), "mine");
    EXPECT_TRUE(movedAside(dir.path).empty());
}

TEST_F(SqliteStorageTest, RowsOfAnUnknownTypeAreSkippedAndLogged) {
    { platform::openSqliteStorage(dataDir(), log)->commit("prefs", {{"Meal", std::int32_t{3}}}); }
    makeDatabase(dbPath(),
                 "INSERT INTO kv VALUES('prefs', 'odd', 9, NULL, NULL, NULL);"
                 "INSERT INTO kv VALUES('prefs', 'huge', 0, 99999999999, NULL, NULL);");
    auto storage = platform::openSqliteStorage(dataDir(), log);
    const auto rows = storage->loadAll("prefs");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].key, "Meal");
    EXPECT_TRUE(log.has("skipped 2 values"));
}

class DataDirTest : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char* name : kNames) {
            const char* v = std::getenv(name);
            saved.push_back(v ? std::optional<std::string>(v) : std::nullopt);
        }
    }
    void TearDown() override {
        for (std::size_t i = 0; i < std::size(kNames); ++i)
            set(kNames[i], saved[i]);
    }
    static void set(const char* name, const std::optional<std::string>& v) {
        if (v)
            setenv(name, v->c_str(), 1);
        else
            unsetenv(name);
    }
    static constexpr const char* kNames[] = {"STUDYROOM_DATA_DIR", "XDG_DATA_HOME", "HOME"};
    std::vector<std::optional<std::string>> saved;
};

TEST_F(DataDirTest, FirstVariableThatIsSetWins) {
    struct Case {
        std::optional<std::string> own, xdg, home;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"/d", "/x", "/h", "/d"},
        {std::nullopt, "/x", "/h", "/x/studyroom"},
        {"", "/x", "/h", "/x/studyroom"},
        {std::nullopt, std::nullopt, "/h", "/h/.local/share/studyroom"},
        {std::nullopt, "", "/h", "/h/.local/share/studyroom"},
        // No HOME at all: the user database still knows the home folder.
        {std::nullopt, std::nullopt, std::nullopt,
         platform::homeOfUser() + "/.local/share/studyroom"},
    };
    ASSERT_FALSE(platform::homeOfUser().empty());
    for (const auto& c : cases) {
        set("STUDYROOM_DATA_DIR", c.own);
        set("XDG_DATA_HOME", c.xdg);
        set("HOME", c.home);
        EXPECT_EQ(platform::defaultDataDir(), c.expected);
    }
}

TEST_F(SqliteStorageTest, NoDataFolderRunsInMemory) {
    auto storage = platform::openSqliteStorage("", log);
    EXPECT_TRUE(storage->inMemory());
    EXPECT_TRUE(log.has("progress will not be saved"));
}

}  // namespace
