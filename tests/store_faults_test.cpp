// The player's store on a hostile machine: two games on one folder, folders that cannot be
// written, a disk that fills, locks held by other programs, odd folder names.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/session/session.h"
#include "core/log.h"
#include "core/prefs.h"
#include "game/register_game.h"
#include "platform/sqlite/sqlite_storage.h"
#include "tests/game_session.h"
#include "tests/store_files.h"

namespace {

using namespace store_files;
using namespace std::chrono_literals;

// Drives the game's SQLite store and the preferences on top of it through hostile conditions, and
// checks that what the game claims to have saved is what a later start finds. Most tests save a
// known "Meal" value, disturb the folder from a second game, a raw SQLite connection, another user
// or a full disk, then open the store again and compare. Preferences and storage live in inner
// blocks wherever a check depends on the game having closed. Work that forks reports through exit
// codes, because a failed expectation in a child does not reach the parent; 77 turns into a skip.
std::string key(const char* prefix, int n) {
    std::string k = prefix;
    k += std::to_string(n);
    return k;
}

// Unset and empty both give the fallback. Text that is not a number gives 0 through atoi, and with
// 0 rounds the race test fails its final overlap check.
int envInt(const char* name, int fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::atoi(v) : fallback;
}

// Counts the commits that reach the real store.
class CountingStorage : public core::Storage {
  public:
    explicit CountingStorage(core::Storage& inner) : inner_(inner) {}
    std::vector<core::StoredEntry> loadAll(const std::string& t) override {
        return inner_.loadAll(t);
    }
    bool commit(const std::string& t, const std::vector<core::StoredEntry>& e) override {
        // Counted before the call, so refused commits count too; the tests use this to bound how
        // often a failing store is asked.
        ++attempts;
        return inner_.commit(t, e);
    }
    bool inMemory() const override { return inner_.inMemory(); }
    std::string savingOff() const override { return inner_.savingOff(); }
    void setLockWait(std::chrono::milliseconds w) override { inner_.setLockWait(w); }
    int attempts = 0;

  private:
    // Borrowed, not owned: the wrapped storage must outlive this object, so the tests declare it
    // first.
    core::Storage& inner_;
};

// The ASSERTs return only from this helper, so a caller carries on after a failure here.
// Preferences are destroyed before the storage, and both are gone on return, which leaves the
// folder with no game on it.
void saveProgress(const fs::path& dir, int meal) {
    core::Log log;
    log.setEcho(false);
    auto storage = platform::openSqliteStorage(dir.string(), log);
    ASSERT_EQ(storage->savingOff(), "");
    core::Prefs prefs(*storage, log);
    prefs.setString("Stage1Clear", "Clear");
    prefs.setInt("Meal", meal);
    ASSERT_TRUE(prefs.flush());
}

// Opens the store as a further game would. The default of -1 keeps a missing key apart from any
// count the tests store.
int mealOnDisk(const fs::path& dir) {
    core::Log log;
    log.setEcho(false);
    auto storage = platform::openSqliteStorage(dir.string(), log);
    return core::Prefs(*storage, log).getInt("Meal", -1);
}

// Two games started at the same moment on a folder that has no store yet. Exactly one of them
// saves (or both, one after the other, when the first is gone before the second looks); the
// other says that another copy is playing, and nothing the saver wrote is lost.
TEST(StoreFaultsTest, TwoGamesStartedTogetherOnAFreshFolder) {
    const int rounds = envInt("STUDYROOM_RACE_ROUNDS", 12);
    constexpr int kFrames = 150;
    int overlapped = 0;
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        TempDir d;
        const fs::path dir = d.path / "data";
        // A starting gate: both children block reading this pipe and nothing is ever written to
        // it. When the last write end closes, both reads return 0 at once.
        int gate[2];
        ASSERT_EQ(pipe(gate), 0);
        std::vector<pid_t> kids;
        for (int id = 1; id <= 2; ++id) {
            const pid_t pid = fork();
            if (pid == 0) {
                // Each child drops its own copy of the write end; while one copy stays open, the
                // read below cannot see end of file.
                close(gate[1]);
                char go;
                if (read(gate[0], &go, 1) != 0) _exit(98);
                // Exit codes: 10 saved everything, 20 told that another copy is open, 30 saving
                // off for another reason, 40 meant to save but something stayed unsaved.
                int rc = 10;
                {
                    core::Log log;
                    log.setEcho(false);
                    auto storage = platform::openSqliteStorage(dir.string(), log);
                    core::Prefs prefs(*storage, log);
                    if (!prefs.savingOff().empty()) {
                        rc = prefs.savingOff().find("another copy") != std::string::npos ? 20 : 30;
                    }
                    for (int f = 0; f < kFrames; ++f) {
                        // Counts on from the value that was loaded, so a game that starts after
                        // the first has closed continues from 150 and ends at 300.
                        prefs.setInt("Meal", prefs.getInt("Meal") + 1);
                        // Each game has its own key prefix, so the parent can tell whose writes
                        // are on disk.
                        prefs.setInt(key(id == 1 ? "a" : "b", f), f);
                        prefs.endOfFrame();
                    }
                    if (rc == 10 && (prefs.dirty() || !prefs.flush())) rc = 40;
                }
                // The block above has already closed the store. _exit then skips the exit handlers
                // and buffered output that the child inherited from the test process.
                _exit(rc);
            }
            kids.push_back(pid);
        }
        close(gate[0]);
        close(gate[1]);  // both start now
        std::vector<int> codes;
        for (pid_t k : kids) {
            int status = 0;
            waitpid(k, &status, 0);
            // A child ended by a signal becomes -1, which fails the check below just like an
            // unexpected exit code.
            codes.push_back(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
        }
        int savers = 0;
        for (int c : codes) {
            EXPECT_TRUE(c == 10 || c == 20) << "exit " << c;
            savers += c == 10;
        }
        ASSERT_GE(savers, 1) << "someone must save";
        // Exactly one saver means the two games really met; two savers means they ran one after
        // the other.
        overlapped += savers == 1;

        EXPECT_EQ(integrityCheck(dir / "studyroom.db"), "ok");
        // Neither start may take the other's half-made store for a broken one and move it aside.
        EXPECT_TRUE(movedAside(dir).empty());
        core::Log log;
        log.setEcho(false);
        auto storage = platform::openSqliteStorage(dir.string(), log);
        core::Prefs prefs(*storage, log);
        // One saver leaves 1 * 150 = 150; two in turn leave 2 * 150 = 300. Any other total means
        // that updates were lost or mixed.
        EXPECT_EQ(prefs.getInt("Meal"), savers * kFrames) << "no update is lost";
        for (int id = 1; id <= 2; ++id) {
            // Children were started and waited for in id order, so codes[0] belongs to game 1. A
            // game that was told it cannot save has no keys to look for.
            if (codes[id - 1] != 10) continue;
            int missing = 0;
            // The default of -1 matters for frame 0, whose stored value is 0 and could otherwise
            // pass for a missing key.
            for (int f = 0; f < kFrames; ++f)
                missing += prefs.getInt(key(id == 1 ? "a" : "b", f), -1) != f;
            EXPECT_EQ(missing, 0) << "game " << id;
        }
    }
    EXPECT_GT(overlapped, 0) << "no round had the two games overlap";
}

// A second game on a folder that a game plays on shows the saved progress, says so on screen,
// keeps its own changes to itself and never overwrites the first game's.
TEST(StoreFaultsTest, SecondGameOnAHeldFolderPlaysWithoutSaving) {
    TempDir d;
    saveProgress(d.path, 2);
    // Separate logs, so that the closing message checked below can only come from the second game.
    core::Log log1, log2;
    log1.setEcho(false);
    log2.setEcho(false);
    auto first = platform::openSqliteStorage(d.path.string(), log1);
    core::Prefs firstPrefs(*first, log1);
    {
        auto second = platform::openSqliteStorage(d.path.string(), log2);
        EXPECT_EQ(second->savingOff(), "another copy of the game is open on this save");
        core::Prefs secondPrefs(*second, log2);
        EXPECT_EQ(secondPrefs.getInt("Meal"), 2) << "the saved progress is shown";
        EXPECT_EQ(secondPrefs.getString("Stage1Clear"), "Clear");
        secondPrefs.setInt("Meal", 3);
        secondPrefs.endOfFrame();
        EXPECT_FALSE(secondPrefs.flush());
        // 2 loaded plus 2 makes the 4 expected on disk; the second game's 3 must not turn up
        // there.
        firstPrefs.setInt("Meal", firstPrefs.getInt("Meal") + 2);
        EXPECT_TRUE(firstPrefs.flush());
    }
    // Checked after the block because the message is written as the second game closes.
    EXPECT_TRUE(log2.has("closed with 1 changed keys not saved (another copy"));
    EXPECT_EQ(mealOnDisk(d.path), 4) << "the first game's progress, never the second's";

    // The same situation through a whole session: the first game still holds the folder, so this
    // session is again the second copy.
    app::SessionOptions o = testing_support::gameSessionOptions();
    o.saveDir = d.path.string();
    {
        app::Session session(o);
        session.engine().loadSceneNow("StageSelect");
        session.frames(2);
        core::Object* notice = session.engine().findShown(app::Session::kNoticeName);
        ASSERT_NE(notice, nullptr) << "the player is told on screen";
        ASSERT_NE(notice->label(), nullptr);
        EXPECT_EQ(notice->label()->text,
                  "Progress is not being saved: another copy of the game is open on this save");
        session.engine().loadSceneNow("InGame");
        EXPECT_NE(session.engine().findShown(app::Session::kNoticeName), nullptr)
            << "the notice stays across scenes";
        EXPECT_EQ(session.prefs().getInt("Meal"), 4);
    }
    // Other games have opened and closed this store in the same process by now, and that must not
    // cost the first one its right to save.
    firstPrefs.setInt("Meal", 5);
    EXPECT_TRUE(firstPrefs.flush());
}

// Reads the store as the user nobody in a folder only root may write. Exit 77: no such user.
int readAsNobody(const fs::path& dir) {
    // Groups and group id go first: once setuid has given up root, the process may no longer
    // change them.
    if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) return 77;
    // If the folder is still writable for this user, the case would prove nothing, so it gets a
    // code of its own.
    if (access(dir.c_str(), W_OK) == 0) return 76;
    core::Log log;
    log.setEcho(false);
    auto storage = platform::openSqliteStorage(dir.string(), log);
    if (storage->savingOff().find("cannot be written") == std::string::npos) return 2;
    core::Prefs prefs(*storage, log);
    if (prefs.getString("Stage1Clear") != "Clear" || prefs.getInt("Meal") != 3) return 3;
    prefs.setInt("Meal", 4);
    // Here a successful save is the failure: the change must stay in memory.
    if (prefs.flush()) return 4;
    return 0;
}

TEST(StoreFaultsTest, ReadOnlyFolderShowsTheSavedProgress) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to make a folder that another user reads";
    struct Case {
        const char* what;
        bool journalLeftBehind;
    };
    for (const Case& c :
         {Case{"a store closed cleanly", false},
          Case{"a store whose game was killed before its journal was folded in", true}}) {
        SCOPED_TRACE(c.what);
        TempDir d;
        if (c.journalLeftBehind) {
            // Done in a child so that _exit can end the game without running destructors, as a
            // kill would, while the test process lives on.
            ASSERT_EQ(inChild([&] {
                          core::Log log;
                          log.setEcho(false);
                          auto storage = platform::openSqliteStorage(d.path.string(), log);
                          core::Prefs prefs(*storage, log);
                          prefs.setString("Stage1Clear", "Clear");
                          prefs.setInt("Meal", 3);
                          if (!prefs.flush()) return 1;
                          _exit(0);  // no close: the journal stays
                      }),
                      0);
            ASSERT_TRUE(fs::exists(d.path / "studyroom.db-wal"));
        } else {
            saveProgress(d.path, 3);
            // SQLite removes the journal when the last connection closes cleanly, so the two cases
            // really start from different files.
            ASSERT_FALSE(fs::exists(d.path / "studyroom.db-wal"));
        }
        const std::string before = readFile(d.path / "studyroom.db");
        // The temporary folder is created for its owner alone; 0555 lets other users enter and
        // read it while nobody but root can write.
        fs::permissions(d.path, fs::perms(0555));
        const int rc = inChild([&] { return readAsNobody(d.path); });
        // Put back before the skip and the checks, since mealOnDisk below opens the store in the
        // ordinary way.
        fs::permissions(d.path, fs::perms(0755));
        if (rc == 77) GTEST_SKIP() << "cannot become the user nobody here";
        EXPECT_EQ(rc, 0);
        EXPECT_EQ(readFile(d.path / "studyroom.db"), before) << "the file is never changed";
        EXPECT_EQ(mealOnDisk(d.path), 3);
        EXPECT_TRUE(movedAside(d.path).empty());
    }
}

// Another program holds the write lock: the progress loads, a frame does not wait for the
// lock, and the save at exit waits for it a bounded time.
TEST(StoreFaultsTest, WriteLockOfAnotherProgramNeverStallsAFrame) {
    TempDir d;
    saveProgress(d.path, 3);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open((d.path / "studyroom.db").c_str(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE takes the write lock at once but still lets others read, so loading must
    // work while saving cannot.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

    core::Log log;
    log.setEcho(false);
    auto storage = platform::openSqliteStorage(d.path.string(), log);
    EXPECT_EQ(storage->savingOff(), "");
    CountingStorage counted(*storage);
    core::Prefs prefs(counted, log);
    EXPECT_EQ(prefs.getInt("Meal"), 3) << "a held lock hides no progress";

    // Released a second from now: a frame that waited for the lock would save.
    std::thread release([other] {
        std::this_thread::sleep_for(1s);
        sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    });
    prefs.setInt("Meal", 4);
    for (int frame = 0; frame < 20; ++frame)
        prefs.endOfFrame();
    // Both readings are taken before flush, which makes an attempt of its own and may clear the
    // dirty state.
    const bool savedBeforeRelease = !prefs.dirty();
    const int attempts = counted.attempts;
    // Longer than the one second for which the lock is held, so the final save can outlast it.
    storage->setLockWait(10s);
    const bool savedAtExit = prefs.flush();
    // The thread still uses this connection for its ROLLBACK, so it must finish before the
    // connection is closed.
    release.join();
    sqlite3_close(other);
    EXPECT_FALSE(savedBeforeRelease) << "a frame waited for the lock";
    // Twenty frames with fewer than twenty attempts means that at least one frame left the
    // refusing store alone.
    EXPECT_LT(attempts, 20) << "every frame asked the locked store again";
    EXPECT_TRUE(savedAtExit);
    EXPECT_EQ(mealOnDisk(d.path), 4);
}

// A program that holds the store exclusively for the whole start: the game gives up after a
// bounded wait, says so, and leaves the file alone.
TEST(StoreFaultsTest, StoreHeldExclusivelyAtStartIsLeftAlone) {
    TempDir d;
    saveProgress(d.path, 3);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open((d.path / "studyroom.db").c_str(), &other), SQLITE_OK);
    // The UPDATE writes each value back onto itself: the transaction has a real write under way,
    // yet Meal stays 3.
    ASSERT_EQ(sqlite3_exec(other,
                           "PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE; "
                           "UPDATE kv SET ival = ival WHERE key = 'Meal'",
                           nullptr, nullptr, nullptr),
              SQLITE_OK)
        << sqlite3_errmsg(other);
    {
        core::Log log;
        log.setEcho(false);
        auto storage = platform::openSqliteStorage(d.path.string(), log);
        EXPECT_EQ(storage->savingOff(),
                  "the saved progress could not be read: another program is holding the save")
            << "an empty game is never shown as if it were the player's";
        core::Prefs prefs(*storage, log);
        prefs.setInt("Meal", 9);
        EXPECT_FALSE(prefs.flush());
    }
    // The hold must end before mealOnDisk opens the store, or the check would meet the same
    // refusal.
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_EQ(mealOnDisk(d.path), 3);
    EXPECT_TRUE(movedAside(d.path).empty());
}

// A small file system that fills up while the game plays, then gets space back. Runs in a
// mount namespace of its own, so that nothing stays mounted whatever happens. Exit 77: this
// machine cannot mount.
int fullDiskSession(const fs::path& mountPoint, std::string& failure) {
    if (unshare(CLONE_NEWNS) != 0) return 77;
    // Makes every mount private first; otherwise the mount below could spread to the namespace
    // this one was copied from.
    if (mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return 77;
    if (mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=1m") != 0) return 77;
    const fs::path dir = mountPoint / "data";
    const fs::path filler = mountPoint / "filler";
    // Appends 4 KiB blocks until a write fails. A short write still counts as progress, so the
    // loop stops only when no byte fits.
    auto fill = [&] {
        int fd = open(filler.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        std::string block(4096, 'x');
        while (write(fd, block.data(), block.size()) > 0) {
        }
        close(fd);
    };
    // Outlives the block below because the message written at closing is checked afterwards.
    core::Log log;
    log.setEcho(false);
    {
        auto storage = platform::openSqliteStorage(dir.string(), log);
        CountingStorage counted(*storage);
        core::Prefs prefs(counted, log);
        prefs.setString("Stage1Clear", "Clear");
        // A first save while there is room: this value must still be there after everything that
        // follows.
        if (!prefs.flush()) return 10;

        fill();
        for (int f = 0; f < 2000; ++f) {
            prefs.setInt(key("k", f), f);
            // Rewritten on every frame next to a new key, so both growing and repeated changes
            // wait while the disk is full.
            prefs.setFloat("studyTime", static_cast<float>(f));
            prefs.endOfFrame();
        }
        if (!prefs.dirty()) return 11;  // the disk took it all: the test proves nothing
        // At most 40 attempts in 2000 frames, one in fifty on average: the retries must be spaced
        // out.
        if (counted.attempts > 40) {
            failure = std::to_string(counted.attempts) + " attempts in 2000 full frames";
            return 12;
        }
        fs::remove(filler);
        // The longest pause between retries may have begun just before the space came back, so the
        // deadline allows that pause plus two seconds.
        const auto giveUp = std::chrono::steady_clock::now() +
                            std::chrono::duration<double>(core::Prefs::kLongestRetry + 2);
        while (prefs.dirty() && std::chrono::steady_clock::now() < giveUp) {
            std::this_thread::sleep_for(5ms);
            prefs.endOfFrame();
        }
        if (prefs.dirty()) return 13;
        std::error_code ec;
        const auto journal = fs::file_size(dir / "studyroom.db-wal", ec);
        // The journal must exist and be empty: a missing file sets ec and fails here as well.
        if (ec || journal != 0) {
            failure =
                "the journal holds " + std::to_string(journal) + " bytes after space came back";
            return 14;
        }
        // After the recovery every single save must succeed, not just the first; the last value,
        // 199, is looked up again below.
        for (int f = 0; f < 200; ++f) {
            prefs.setInt("after", f);
            if (!prefs.flush()) return 15;
        }
        // Full again at the end: the unsaved key is named, not dropped without a word.
        fill();
        // Left unflushed on purpose: closing at the end of this block is what has to report it.
        prefs.setInt("lastWord", 1);
    }
    if (!log.has("closed with 1 changed keys not saved")) return 16;
    // Space is given back before the store is opened again, so the checks below judge what was
    // saved and not the full disk.
    fs::remove(filler);
    if (integrityCheck(dir / "studyroom.db") != "ok") return 17;
    auto storage = platform::openSqliteStorage(dir.string(), log);
    core::Prefs prefs(*storage, log);
    if (prefs.getString("Stage1Clear") != "Clear" || prefs.getInt("after") != 199) return 18;
    // These keys were all set while the disk was full, so they show that waiting changes survive
    // until space returns.
    for (int f = 0; f < 2000; ++f)
        if (prefs.getInt(key("k", f), -1) != f) return 19;
    return 0;
}

TEST(StoreFaultsTest, DiskThatFillsAndEmptiesAgain) {
    TempDir d;
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    // The private mounts belong to the child alone. Its memory is a copy, so the failure text has
    // to come back through the pipe beside the exit code.
    const int rc = inChild([&] {
        std::string failure;
        const int code = fullDiskSession(d.path, failure);
        if (!failure.empty()) (void)!write(pipeFds[1], failure.data(), failure.size());
        return code;
    });
    // Closed before reading: with this end open, the read would block forever when the child sent
    // no text.
    close(pipeFds[1]);
    char buf[256] = {};
    // One byte is held back from a zeroed buffer, so the text always ends in a null.
    const auto n = read(pipeFds[0], buf, sizeof buf - 1);
    close(pipeFds[0]);
    if (rc == 77) GTEST_SKIP() << "cannot mount a small file system here";
    EXPECT_EQ(rc, 0) << (n > 0 ? buf : "");
}

// A folder whose name reads like an SQLite URI is a folder like any other.
TEST(StoreFaultsTest, FolderNamedLikeAUriIsAFolder) {
    TempDir d;
    const fs::path oldCwd = fs::current_path();
    // The names below are passed as relative paths, so they resolve inside the temporary folder
    // and reach the storage beginning with "file:".
    fs::current_path(d.path);
    // Read as URIs, these would mean a file called store, a database in memory and a shared one in
    // memory; the last two would leave nothing on disk.
    for (const char* name : {"file:store", "file::memory:", "file:x?mode=memory&cache=shared"}) {
        SCOPED_TRACE(name);
        {
            core::Log log;
            log.setEcho(false);
            auto storage = platform::openSqliteStorage(name, log);
            EXPECT_EQ(storage->savingOff(), "");
            core::Prefs prefs(*storage, log);
            prefs.setInt("Meal", 7);
            EXPECT_TRUE(prefs.flush());
        }
        EXPECT_TRUE(fs::exists(d.path / name / "studyroom.db"));
        EXPECT_EQ(mealOnDisk(d.path / name), 7);
    }
    // The checks above are EXPECTs, which do not return early, so the old working directory comes
    // back even after a failure.
    fs::current_path(oldCwd);
    EXPECT_FALSE(fs::exists(d.path / "store")) << "the store landed outside its folder";
    EXPECT_FALSE(fs::exists(d.path / "x")) << "the store landed outside its folder";
}

// No folder is known at all: the player is told, in the log and on screen.
TEST(StoreFaultsTest, NoSaveFolderIsSaid) {
    app::SessionOptions o = testing_support::gameSessionOptions();
    // The reason is free text that has to reach the player; the check on the notice looks for part
    // of it.
    o.noSaveDir = "no save folder is known (HOME is not set)";
    app::Session session(o);
    session.engine().loadSceneNow("StageSelect");
    // The log is checked as well as the screen, since the two are told separately.
    EXPECT_TRUE(session.log().has("progress will not be saved"));
    core::Object* notice = session.engine().findShown(app::Session::kNoticeName);
    ASSERT_NE(notice, nullptr);
    EXPECT_NE(notice->label()->text.find("HOME is not set"), std::string::npos);

    o.noSaveDir.clear();  // memory asked for, as tests do: nothing to say
    app::Session quiet(o);
    quiet.engine().loadSceneNow("StageSelect");
    EXPECT_EQ(quiet.engine().findShown(app::Session::kNoticeName), nullptr);
}

}  // namespace
