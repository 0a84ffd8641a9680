// The store's lock and the exit under attack: the lock's neighbours deleted or replaced under a
// running game, the store itself swapped, odd things in the store's place, a shared folder of
// two users, a busy store at exit with records of every kind pending, a data folder whose
// name the system refuses.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/session/session.h"
#include "core/log.h"
#include "core/prefs.h"
#include "platform/sqlite/sqlite_storage.h"
#include "save/keys.h"
#include "services/game_services.h"
#include "tests/game_session.h"
#include "tests/program_run.h"
#include "tests/store_files.h"

namespace {

using namespace store_files;
using namespace std::chrono_literals;

struct OnDisk {
    int meal = -1, other = -1;
};

OnDisk onDisk(const fs::path& dir) {
    core::Log log;
    log.setEcho(false);
    auto storage = platform::openSqliteStorage(dir.string(), log);
    core::Prefs prefs(*storage, log);
    return {prefs.getInt("Meal", -1), prefs.getInt("SecondGame", -1)};
}

// A second game on DIR: exit 10 when it saved Meal + 1, 20 when it was told another copy is
// open (and saved nothing), 30 when it played unsaved for any other reason.
int secondGame(const fs::path& dir) {
    core::Log log;
    log.setEcho(false);
    auto storage = platform::openSqliteStorage(dir.string(), log);
    core::Prefs prefs(*storage, log);
    prefs.setInt("Meal", prefs.getInt("Meal") + 1);
    prefs.setInt("SecondGame", 1);
    const bool saved = prefs.flush();
    if (prefs.savingOff().empty()) return saved ? 10 : 40;
    if (saved) return 41;
    return prefs.savingOff() == "another copy of the game is open on this save" ? 20 : 30;
}

// Moves the store and its journals away, as a tool or a player cleaning up might.
void moveStoreAway(const fs::path& dir, const fs::path& to) {
    fs::create_directories(to);
    for (const char* suffix : {"", "-wal", "-shm"}) {
        const fs::path p = dir / (std::string("studyroom.db") + suffix);
        if (fs::exists(p)) fs::rename(p, to / p.filename());
    }
}

// Whatever is done to the files beside the store while a game plays, and whenever a second
// game starts, exactly one of them writes from then on, and nothing the writer saved is lost.
TEST(StoreLockTest, FilesSwappedUnderARunningGameLetExactlyOneWrite) {
    struct Case {
        const char* what;
        std::function<void(const fs::path& dir, const fs::path& scratch)> attack;
        bool firstKeepsSaving;  // else the second game becomes the writer
        int mealAfter;          // on disk at the end
    };
    const Case cases[] = {
        {"an old lock file deleted",
         [](const fs::path& dir, const fs::path&) { fs::remove(dir / "studyroom.lock"); }, true, 4},
        {"an old lock file replaced by a new one",
         [](const fs::path& dir, const fs::path&) {
             fs::remove(dir / "studyroom.lock");
             writeFile(dir / "studyroom.lock", "");
         },
         true, 4},
        {"the store deleted",
         [](const fs::path& dir, const fs::path& scratch) { moveStoreAway(dir, scratch / "gone"); },
         false, 1},
        {"the store replaced by another store",
         [](const fs::path& dir, const fs::path& scratch) {
             const fs::path other = scratch / "other";
             {
                 core::Log log;
                 log.setEcho(false);
                 auto storage = platform::openSqliteStorage(other.string(), log);
                 core::Prefs prefs(*storage, log);
                 prefs.setInt("Meal", 100);
                 ASSERT_TRUE(prefs.flush());
             }
             moveStoreAway(dir, scratch / "gone");
             fs::rename(other / "studyroom.db", dir / "studyroom.db");
         },
         false, 101},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir d;
        const fs::path dir = d.path / "save";
        writeFile(d.path / "placeholder", "");
        fs::create_directories(dir);
        writeFile(dir / "studyroom.lock", "");  // as an older game left it

        app::SessionOptions o = testing_support::gameSessionOptions();
        o.saveDir = dir.string();
        {
            app::Session first(o);
            first.engine().loadSceneNow("StageSelect");
            first.prefs().setInt("Meal", 2);
            first.frames(2);
            ASSERT_FALSE(first.prefs().dirty());

            c.attack(dir, d.path);
            const int second = inChild([&] { return secondGame(dir); });
            first.prefs().setInt("Meal", first.prefs().getInt("Meal") + 2);
            first.frames(2);
            core::Object* notice = first.engine().findShown(app::Session::kNoticeName);
            if (c.firstKeepsSaving) {
                EXPECT_EQ(second, 20) << "the second game must be told another copy is open";
                EXPECT_FALSE(first.prefs().dirty()) << "the first game saves on";
                EXPECT_EQ(notice, nullptr);
            } else {
                EXPECT_EQ(second, 10) << "the second game owns the new store";
                EXPECT_TRUE(first.prefs().dirty()) << "the first game must stop writing";
                ASSERT_NE(notice, nullptr) << "the first game says so on screen";
                EXPECT_EQ(notice->label()->text,
                          "Progress is not being saved: the save file was removed or replaced "
                          "while the game ran");
            }
        }
        const OnDisk disk = onDisk(dir);
        EXPECT_EQ(disk.meal, c.mealAfter);
        EXPECT_EQ(disk.other, c.firstKeepsSaving ? -1 : 1);
        EXPECT_EQ(integrityCheck(dir / "studyroom.db"), "ok");
    }
}

// Things in the store's place that are not a store are named, and the game plays on without
// saving; an old lock file of any kind is no concern of the game's any more.
TEST(StoreLockTest, WrongKindsOfFileInTheStoresPlace) {
    struct Case {
        const char* what;
        const char* name;
        std::function<void(const fs::path&)> make;
        const char* savingOff;  // "" when the game saves as usual
    };
    const Case cases[] = {
        {"a lock file that links to nothing", "studyroom.lock",
         [](const fs::path& p) { fs::create_symlink("/nonexistent/studyroom", p); }, ""},
        {"a folder as the lock file", "studyroom.lock",
         [](const fs::path& p) { fs::create_directory(p); }, ""},
        {"a lock file of mode 000", "studyroom.lock",
         [](const fs::path& p) {
             writeFile(p, "");
             fs::permissions(p, fs::perms::none);
         },
         ""},
        {"a FIFO as the lock file", "studyroom.lock",
         [](const fs::path& p) { ASSERT_EQ(mkfifo(p.c_str(), 0644), 0); }, ""},
        {"a folder as the store", "studyroom.db",
         [](const fs::path& p) { fs::create_directory(p); },
         "the save file studyroom.db is a folder"},
        {"a FIFO as the store", "studyroom.db",
         [](const fs::path& p) { ASSERT_EQ(mkfifo(p.c_str(), 0644), 0); },
         "the save file studyroom.db is a FIFO"},
        {"a store that links to nothing", "studyroom.db",
         [](const fs::path& p) { fs::create_symlink(p.parent_path() / "elsewhere.db", p); },
         "the save file studyroom.db is a link to nothing"},
        {"a socket as the store", "studyroom.db",
         [](const fs::path& p) {
             const int s = socket(AF_UNIX, SOCK_STREAM, 0);
             sockaddr_un a{};
             a.sun_family = AF_UNIX;
             ASSERT_LT(p.string().size(), sizeof a.sun_path);
             std::strcpy(a.sun_path, p.c_str());
             ASSERT_EQ(bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
             close(s);
         },
         "the save file studyroom.db is a socket"},
        {"a FIFO as the journal", "studyroom.db-shm",
         [](const fs::path& p) { ASSERT_EQ(mkfifo(p.c_str(), 0644), 0); },
         "the save's journal studyroom.db-shm is a FIFO"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir d;
        c.make(d.path / c.name);
        const int rc = inChild(
            [&] {
                core::Log log;
                log.setEcho(false);
                auto storage = platform::openSqliteStorage(d.path.string(), log);
                if (storage->savingOff() != c.savingOff) return 1;
                core::Prefs prefs(*storage, log);
                prefs.setInt("Meal", 3);
                if (prefs.flush() != (*c.savingOff == 0)) return 2;
                if (*c.savingOff && !log.has((d.path / "studyroom.db").string())) return 3;
                return 0;
            },
            20s);
        EXPECT_EQ(rc, 0) << "1: wrong message, 2: wrong saving, 3: the log names no file, "
                            "-1: hung";
        EXPECT_TRUE(fs::exists(fs::symlink_status(d.path / c.name))) << "left where it was";
        if (!*c.savingOff) {
            EXPECT_EQ(onDisk(d.path).meal, 3);
        }
    }
}

// Runs BODY as the user UID (any number: the game needs no entry in the user database when it
// is given its folder). Exit 77: this machine cannot change users.
int asUser(uid_t uid, const std::function<int()>& body) {
    return inChild([&] {
        if (setgroups(0, nullptr) != 0 || setgid(uid) != 0 || setuid(uid) != 0) return 77;
        return body();
    });
}

// A folder every user may write (mode 1777, like /tmp) holding one user's store: another
// user's game reads the progress without saving and takes no lock, so the owner's own game,
// started while the other plays, still saves.
TEST(StoreLockTest, SharedFolderOfTwoUsers) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to play as two users";
    constexpr uid_t kOwner = 61001, kGuest = 61002;
    TempDir d;
    const fs::path dir = d.path / "shared";
    fs::create_directory(dir);
    fs::permissions(d.path, fs::perms(0755));
    fs::permissions(dir, fs::perms(01777));
    int rc = asUser(kOwner, [&] {
        core::Log log;
        log.setEcho(false);
        auto storage = platform::openSqliteStorage(dir.string(), log);
        core::Prefs prefs(*storage, log);
        prefs.setInt("Meal", 3);
        return prefs.flush() ? 0 : 1;
    });
    if (rc == 77) GTEST_SKIP() << "cannot change users here";
    ASSERT_EQ(rc, 0);

    int started[2], release[2];
    ASSERT_EQ(pipe(started), 0);
    ASSERT_EQ(pipe(release), 0);
    const pid_t guest = fork();
    if (guest == 0) {
        alarm(30);
        close(started[0]);
        close(release[1]);
        if (setgroups(0, nullptr) != 0 || setgid(kGuest) != 0 || setuid(kGuest) != 0) _exit(77);
        int code = 0;
        {
            core::Log log;
            log.setEcho(false);
            auto storage = platform::openSqliteStorage(dir.string(), log);
            core::Prefs prefs(*storage, log);
            if (storage->savingOff() != "the save file cannot be written") code = 2;
            if (prefs.getInt("Meal") != 3) code = 3;
            (void)!write(started[1], "s", 1);
            char go;
            (void)!read(release[0], &go, 1);  // plays on until the owner's game is done
        }
        _exit(code);
    }
    close(started[1]);
    close(release[0]);
    char s;
    ASSERT_EQ(read(started[0], &s, 1), 1) << "the guest's game did not start";
    rc = asUser(kOwner, [&] {
        core::Log log;
        log.setEcho(false);
        auto storage = platform::openSqliteStorage(dir.string(), log);
        if (!storage->savingOff().empty()) return 1;
        core::Prefs prefs(*storage, log);
        prefs.setInt("Meal", prefs.getInt("Meal") + 1);
        return prefs.flush() ? 0 : 2;
    });
    close(release[1]);
    close(started[0]);
    int status = 0;
    waitpid(guest, &status, 0);
    EXPECT_EQ(rc, 0) << "the owner's game must save while the guest plays";
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0) << "the guest's game";
    EXPECT_EQ(onDisk(dir).meal, 4);
}

// A game started on a full disk cannot open its store's journal and saves nothing; it shows
// the progress and takes no lock, so the next game, started once there is space again while
// the first still plays, saves. Runs in a mount namespace of its
// own on a small file system. Exit 77: this machine cannot mount.
int fullDiskAtStart(const fs::path& mountPoint) {
    if (unshare(CLONE_NEWNS) != 0) return 77;
    if (mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return 77;
    if (mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=256k") != 0) return 77;
    const fs::path dir = mountPoint / "data";
    core::Log log;
    log.setEcho(false);
    {
        auto storage = platform::openSqliteStorage(dir.string(), log);
        core::Prefs prefs(*storage, log);
        prefs.setInt("Meal", 1);
        if (!prefs.flush()) return 9;
    }
    const fs::path filler = mountPoint / "filler";
    {
        const int fd = open(filler.c_str(), O_WRONLY | O_CREAT, 0644);
        const std::string block(4096, 'x');
        while (write(fd, block.data(), block.size()) > 0) {
        }
        close(fd);
    }
    auto full = platform::openSqliteStorage(dir.string(), log);
    if (full->savingOff().empty()) return 10;  // the disk took the journal: nothing is shown
    if (core::Prefs(*full, log).getInt("Meal") != 1) return 13;
    fs::remove(filler);
    // The full game plays on while the next one starts.
    auto next = platform::openSqliteStorage(dir.string(), log);
    if (!next->savingOff().empty()) return 11;
    core::Prefs prefs(*next, log);
    prefs.setInt("Meal", 2);
    return prefs.flush() ? 0 : 12;
}

TEST(StoreLockTest, AGameStartedOnAFullDiskTakesNoLock) {
    TempDir d;
    const int rc = inChild([&] { return fullDiskAtStart(d.path); });
    if (rc == 77) GTEST_SKIP() << "cannot mount a small file system here";
    EXPECT_EQ(rc, 0) << "10: the full disk took the journal, 11: the next game may not save, "
                        "12: its save failed, 13: the progress is not shown";
}

// Another program holds the store while the game starts: released within the start's wait, the
// progress is read and saved as usual; held through it, the game says the progress could not
// be read rather than showing an empty game as the player's.
TEST(StoreLockTest, AnExclusiveHolderAtStart) {
    for (bool releasedInTime : {true, false}) {
        SCOPED_TRACE(releasedInTime ? "released during the wait" : "held throughout");
        TempDir d;
        {
            core::Log log;
            log.setEcho(false);
            auto storage = platform::openSqliteStorage(d.path.string(), log);
            core::Prefs prefs(*storage, log);
            prefs.setInt("Meal", 3);
            ASSERT_TRUE(prefs.flush());
        }
        sqlite3* other = nullptr;
        ASSERT_EQ(sqlite3_open((d.path / "studyroom.db").c_str(), &other), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(other, "PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE", nullptr,
                               nullptr, nullptr),
                  SQLITE_OK);
        std::thread releaser([&] {
            if (releasedInTime)
                std::this_thread::sleep_for(300ms);
            else
                std::this_thread::sleep_for(4s);
            sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
            sqlite3_close(other);
        });
        app::SessionOptions o = testing_support::gameSessionOptions();
        o.saveDir = d.path.string();
        {
            app::Session session(o);
            session.engine().loadSceneNow("StageSelect");
            session.frames(1);
            core::Object* notice = session.engine().findShown(app::Session::kNoticeName);
            if (releasedInTime) {
                EXPECT_EQ(session.prefs().getInt("Meal"), 3);
                EXPECT_EQ(notice, nullptr);
                session.prefs().setInt("Meal", 4);
                session.frames(1);
                EXPECT_FALSE(session.prefs().dirty());
            } else {
                ASSERT_NE(notice, nullptr);
                EXPECT_EQ(notice->label()->text,
                          "Progress is not being saved: the saved progress could not be read: "
                          "another program is holding the save");
            }
        }
        releaser.join();
        EXPECT_EQ(onDisk(d.path).meal, releasedInTime ? 4 : 3);
    }
}

// What a test signs in and reports while the store is busy, so that each kind of record is
// pending at exit: the chosen name, a best score, its leaderboard rows, an achievement, a key.
void playWhileBusy(app::Session& session) {
    core::LocalGameServices& s = session.services();
    s.activate(false);
    s.signIn([](bool) {});
    s.typeText("Minsu\n");
    s.reportScore(321, "board");
    s.reportProgress("dog", 100);
    session.prefs().setInt("Meal", 7);
    session.frames(3);
}

// The store is busy at exit with records of every kind pending: released within the exit's one
// wait, everything is saved; held past it, the game gives up after that one wait (the key is not
// saved, as a second wait in a row would have saved it) and names every kind it did not save.
TEST(StoreLockTest, BusyStoreAtExitWithEveryKindOfRecordPending) {
    struct Case {
        const char* what;
        std::chrono::milliseconds holdAfterExit;
        bool saved;
    };
    const Case cases[] = {
        {"released within the wait", 500ms, true},
        {"held past one wait, not two", 3500ms, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir d;
        app::SessionOptions o = testing_support::gameSessionOptions();
        o.saveDir = d.path.string();
        sqlite3* other = nullptr;
        std::thread releaser;
        {
            app::Session session(o);
            session.engine().loadSceneNow("StageSelect");
            session.frames(1);
            ASSERT_EQ(sqlite3_open((d.path / "studyroom.db").c_str(), &other), SQLITE_OK);
            ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
            playWhileBusy(session);
            ASSERT_TRUE(session.prefs().dirty()) << "a frame never waits";
            ASSERT_EQ(session.services().unsavedRecords(),
                      "the chosen name, 1 best score, 3 leaderboard rows, 1 achievement");
            releaser = std::thread([other, hold = c.holdAfterExit] {
                std::this_thread::sleep_for(hold);
                sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
            });
        }  // the exit
        releaser.join();
        sqlite3_close(other);
        const std::string log = readFile(d.path / "studyroom.log");
        core::Log l;
        l.setEcho(false);
        auto storage = platform::openSqliteStorage(d.path.string(), l);
        core::Prefs prefs(*storage, l);
        core::LocalGameServices services(*storage, l);
        EXPECT_EQ(prefs.getInt("Meal", -1), c.saved ? 7 : -1);
        EXPECT_EQ(services.playerName(), c.saved ? "Minsu" : "player");
        EXPECT_EQ(services.bestScore("board"), c.saved ? 321 : 0);
        EXPECT_EQ(services.progress("dog"), c.saved ? 100 : -1);
        EXPECT_EQ(services.leaderboardRows("board", core::Span::AllTime).size(), c.saved ? 1u : 0u);
        const bool keyNamed =
            log.find(
                "prefs: the game closed with 1 changed keys not saved (the store refused "
                "them): Meal") != std::string::npos;
        const bool recordsNamed =
            log.find(
                "game services: the game closed with records not saved (the store refused "
                "them): the chosen name, 1 best score, 3 leaderboard rows, 1 achievement") !=
            std::string::npos;
        EXPECT_EQ(keyNamed, !c.saved) << log;
        EXPECT_EQ(recordsNamed, !c.saved) << log;
    }
}

// The second of two games says, as it closes, what is true then: the first is still open, or
// it was open when this one started.
TEST(StoreLockTest, TheSecondGamesExitLogSaysWhatIsTrueThen) {
    for (bool firstStillOpen : {true, false}) {
        SCOPED_TRACE(firstStillOpen ? "the first still open" : "the first closed");
        TempDir d;
        core::Log log1, log2;
        log1.setEcho(false);
        log2.setEcho(false);
        auto first = platform::openSqliteStorage(d.path.string(), log1);
        auto second = platform::openSqliteStorage(d.path.string(), log2);
        ASSERT_EQ(second->savingOff(), "another copy of the game is open on this save");
        {
            core::Prefs prefs(*second, log2);
            prefs.setInt("Meal", 1);
            if (!firstStillOpen) first.reset();
        }
        EXPECT_TRUE(log2.has(firstStillOpen
                                 ? "not saved (another copy of the game is still open on this save)"
                                 : "not saved (another copy of the game was open on this save when "
                                   "this one started)"));
        EXPECT_FALSE(log2.has("is open on this save)"));
    }
}

// The notice in the game's language: the device's first, the player's stored choice over it.
TEST(StoreLockTest, TheNoticeSpeaksTheGamesLanguage) {
    TempDir d;
    core::Log log;
    log.setEcho(false);
    auto holder = platform::openSqliteStorage(d.path.string(), log);
    struct Case {
        const char* device;
        int stored;  // -1: no choice stored
        const char* text;
    };
    const Case cases[] = {
        {"ko", -1, "진행 상황이 저장되지 않습니다: 이 저장 파일로 게임이 하나 더 열려 있습니다"},
        {"en", -1, "Progress is not being saved: another copy of the game is open on this save"},
        {"ko", 0, "진행 상황이 저장되지 않습니다: 이 저장 파일로 게임이 하나 더 열려 있습니다"},
        {"ko", 1, "Progress is not being saved: another copy of the game is open on this save"},
        // English wins when either the device or the choice says English, as for every label.
        {"en", 0, "Progress is not being saved: another copy of the game is open on this save"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.device) + " " + std::to_string(c.stored));
        app::SessionOptions o = testing_support::gameSessionOptions();
        o.saveDir = d.path.string();
        o.language = c.device;
        app::Session session(o);
        session.engine().loadSceneNow("StageSelect");
        if (c.stored >= 0) session.prefs().setInt(save::kLanguage.name, c.stored);
        session.frames(1);
        core::Object* notice = session.engine().findShown(app::Session::kNoticeName);
        ASSERT_NE(notice, nullptr);
        EXPECT_EQ(notice->label()->text, c.text);
    }
}

// A data folder whose name the system refuses (a part over 255 bytes, or longer than PATH_MAX)
// is one that cannot be used: the game says so and plays, never crashes.
TEST(StoreLockTest, AFolderNameTheSystemRefuses) {
    TempDir d;
    std::string tooLongPath = d.path.string();
    while (tooLongPath.size() <= 4200)
        tooLongPath += "/" + std::string(200, 'p');
    const std::string longPart = (d.path / std::string(300, 'n')).string();
    for (const std::string& dir : {longPart, tooLongPath}) {
        SCOPED_TRACE(dir.size());
        for (const char* how : {"--data-dir", "STUDYROOM_DATA_DIR"}) {
            SCOPED_TRACE(how);
            const bool flag = how[0] == '-';
            std::vector<std::string> args = {"--headless", "--frames", "3"};
            if (flag) args.insert(args.end(), {"--data-dir", dir});
            const auto r =
                program_run::run(args, {{"STUDYROOM_DATA_DIR", flag ? std::string() : dir}}, 30s);
            EXPECT_EQ(r.status, 0) << r.output.substr(0, 2000);
            EXPECT_NE(r.output.find("File name too long"), std::string::npos)
                << r.output.substr(0, 2000);
            EXPECT_NE(r.output.find("progress will not be saved this session"), std::string::npos);
        }
    }
}

}  // namespace
