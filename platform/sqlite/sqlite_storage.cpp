#include "platform/sqlite/sqlite_storage.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <system_error>
#include <utility>

#include "core/memory_storage.h"
#include "core/regular_file.h"
#include "platform/sqlite/store_lock.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

// What the player is told when another game holds the store: at start, and at exit while it
// still does or once it has gone.
const char* const kAnotherCopy = "another copy of the game is open on this save";
const char* const kAnotherCopyStill = "another copy of the game is still open on this save";
const char* const kAnotherCopyWas =
    "another copy of the game was open on this save when this one started";
const char* const kStoreReplaced = "the save file was removed or replaced while the game ran";

// At start the game may wait a little for another program that holds the store for a moment;
// a frame never waits (see setLockWait).
constexpr int kStartWaitMs = 2000;

// The one table of ours, exactly as every version of the game has created it.
const char* const kCreateKv =
    "CREATE TABLE kv(tbl TEXT NOT NULL, key TEXT NOT NULL, type INTEGER NOT NULL, "
    "ival INTEGER, rval REAL, tval TEXT, PRIMARY KEY(tbl, key))";

// close_v2 waits for the statements, whichever order they are released in.
struct CloseDb {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct Finalize {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Db = std::unique_ptr<sqlite3, CloseDb>;
using Stmt = std::unique_ptr<sqlite3_stmt, Finalize>;

enum ValueType { kInt = 0, kReal = 1, kText = 2 };

struct Connection {
    Db db;
    Stmt select, upsert, begin, commit, rollback;
};

enum class Outcome {
    Ok,
    Unreadable,  // the file is not a store of ours: move it aside
    Unusable,    // the file or folder cannot be used right now: keep it
    Missing,     // (read-only) there is no store to read
};

struct Opened {
    Outcome outcome = Outcome::Ok;
    std::string reason;
    int code = SQLITE_OK;
};

bool unreadable(int rc) {
    rc &= 0xff;
    return rc == SQLITE_NOTADB || rc == SQLITE_CORRUPT;
}

Stmt prepare(sqlite3* db, const char* sql, int& rc) {
    sqlite3_stmt* s = nullptr;
    rc = sqlite3_prepare_v2(db, sql, -1, &s, nullptr);
    return Stmt(s);
}

// Runs a statement to its end; the first row's first column goes to *firstText.
int run(sqlite3* db, const char* sql, std::string* firstText = nullptr) {
    int rc = SQLITE_OK;
    Stmt s = prepare(db, sql, rc);
    if (rc != SQLITE_OK) return rc;
    bool first = true;
    while ((rc = sqlite3_step(s.get())) == SQLITE_ROW) {
        if (first && firstText) {
            const auto* t = sqlite3_column_text(s.get(), 0);
            *firstText = t ? reinterpret_cast<const char*>(t) : "";
        }
        first = false;
    }
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

enum class Schema { Fresh, Ours, NotOurs };

// Ours is the kv table and its key index, nothing else: a trigger, view, index or table of
// someone else's could run anything on our writes (a trigger that never ends hangs the first
// save), so such a file is not ours.
int readSchema(sqlite3* db, Schema& schema, std::string& why) {
    int rc = SQLITE_OK;
    Stmt s = prepare(db, "SELECT type, name, sql FROM sqlite_master", rc);
    if (rc != SQLITE_OK) return rc;
    bool kv = false, other = false;
    while ((rc = sqlite3_step(s.get())) == SQLITE_ROW) {
        auto text = [&](int col) {
            const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(s.get(), col));
            return std::string(t ? t : "");
        };
        const std::string type = text(0), name = text(1), sql = text(2);
        // SQLite's own tables (statistics an ANALYZE left behind) hold data, not code.
        const bool sqlites = type == "table" && name.rfind("sqlite_", 0) == 0;
        if (type == "table" && name == "kv" && sql == kCreateKv) {
            kv = true;
        } else if (!(type == "index" && name == "sqlite_autoindex_kv_1" && sql.empty()) &&
                   !sqlites && !other) {
            other = true;
            why = "it holds the " + type + " " + name + ", which is not ours";
        }
    }
    if (rc != SQLITE_DONE) return rc;
    if (other)
        schema = Schema::NotOurs;
    else if (kv)
        schema = Schema::Ours;
    else
        schema = Schema::Fresh;
    return SQLITE_OK;
}

// The same file, named so that SQLite never takes it for anything but a path: every byte that
// is not plainly safe is escaped.
std::string immutableUri(const std::string& path) {
    static const char* hex = "0123456789ABCDEF";
    std::string uri = "file:";
    for (unsigned char ch : path) {
        if (std::isalnum(ch) || ch == '/' || ch == '-' || ch == '_' || ch == '.') {
            uri += static_cast<char>(ch);
        } else {
            uri += '%';
            uri += hex[ch >> 4];
            uri += hex[ch & 15];
        }
    }
    return uri + "?immutable=1";
}

int openDb(const std::string& name, int flags, Connection& c, int waitMs = kStartWaitMs) {
    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(name.c_str(), &raw, flags, nullptr);
    c.db.reset(raw);
    if (raw) {
        sqlite3_extended_result_codes(raw, 1);
        sqlite3_busy_timeout(raw, waitMs);
        // Nothing a file brings along (views, triggers, functions in its schema) runs with our
        // rights; readSchema refuses such files anyway.
        sqlite3_db_config(raw, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
        sqlite3_db_config(raw, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    }
    return rc;
}

Opened failure(sqlite3* db, int rc) {
    return {unreadable(rc) ? Outcome::Unreadable : Outcome::Unusable,
            db ? sqlite3_errmsg(db) : sqlite3_errstr(rc), rc};
}

// Checks what the file holds before anything is written, so that a file of someone else's
// keeps its bytes when it is moved aside.
Opened checkFile(sqlite3* db, Schema& schema) {
    std::string check;
    int rc = run(db, "PRAGMA quick_check", &check);
    if (rc != SQLITE_OK) return failure(db, rc);
    if (check != "ok") return {Outcome::Unreadable, "damaged: " + check, SQLITE_CORRUPT};
    std::string why;
    if ((rc = readSchema(db, schema, why)) != SQLITE_OK) return failure(db, rc);
    if (schema == Schema::NotOurs) return {Outcome::Unreadable, why, SQLITE_OK};
    return {};
}

Opened prepareSelect(Connection& c) {
    int rc = SQLITE_OK;
    c.select = prepare(c.db.get(), "SELECT key, type, ival, rval, tval FROM kv WHERE tbl = ?1", rc);
    if (rc != SQLITE_OK) return failure(c.db.get(), rc);
    return {};
}

Opened openWritable(const std::string& path, Connection& c) {
    int rc = openDb(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, c);
    sqlite3* db = c.db.get();
    if (rc != SQLITE_OK) return failure(db, rc);
    // A file that only its owner may write opens for reading without a word; every commit
    // would then fail.
    if (sqlite3_db_readonly(db, "main") == 1)
        return {Outcome::Unusable, "the file is read-only", SQLITE_READONLY};
    Schema schema = Schema::Fresh;
    Opened checked = checkFile(db, schema);
    if (checked.outcome != Outcome::Ok) return checked;

    // WAL with NORMAL sync: a commit is in the operating system's hands when it returns, which
    // is all that surviving a killed process needs, and it costs no fsync per frame.
    if ((rc = run(db, "PRAGMA journal_mode = WAL")) != SQLITE_OK ||
        (rc = run(db, "PRAGMA synchronous = NORMAL")) != SQLITE_OK)
        return failure(db, rc);
    if (schema == Schema::Fresh) {
        // Another program may be creating the store at this very moment: the table is made in
        // a write transaction that looks again first, so exactly one creator makes it.
        if ((rc = run(db, "BEGIN IMMEDIATE")) != SQLITE_OK) return failure(db, rc);
        std::string why;
        rc = readSchema(db, schema, why);
        if (rc == SQLITE_OK && schema == Schema::Fresh) rc = run(db, kCreateKv);
        if (rc == SQLITE_OK) rc = run(db, "COMMIT");
        if (rc != SQLITE_OK) {
            Opened f = failure(db, rc);
            if (!sqlite3_get_autocommit(db)) run(db, "ROLLBACK");
            return f;
        }
        if (schema == Schema::NotOurs) return {Outcome::Unreadable, why, SQLITE_OK};
    }
    Opened selected = prepareSelect(c);
    if (selected.outcome != Outcome::Ok) return selected;
    c.upsert = prepare(db,
                       "INSERT INTO kv(tbl, key, type, ival, rval, tval) "
                       "VALUES(?1, ?2, ?3, ?4, ?5, ?6) ON CONFLICT(tbl, key) DO UPDATE SET "
                       "type = excluded.type, ival = excluded.ival, rval = excluded.rval, "
                       "tval = excluded.tval",
                       rc);
    if (rc == SQLITE_OK) c.begin = prepare(db, "BEGIN IMMEDIATE", rc);
    if (rc == SQLITE_OK) c.commit = prepare(db, "COMMIT", rc);
    if (rc == SQLITE_OK) c.rollback = prepare(db, "ROLLBACK", rc);
    if (rc != SQLITE_OK) return failure(db, rc);
    sqlite3_busy_timeout(db, 0);
    return {};
}

// For a game that may not write: the progress is shown, the file is never changed. A store
// in WAL mode that was closed cleanly in a folder that cannot be written has no shared-memory
// file and cannot get one; it is then read as an unchanging file.
Opened openReadOnly(const std::string& path, Connection& c, int waitMs) {
    std::error_code ec;
    if (!fs::exists(path, ec)) return {Outcome::Missing, "there is no saved progress yet"};
    // With no journal beside it, the store was closed cleanly and the file alone holds it all:
    // it is read as an unchanging file first, which makes no file in the folder. A shared-memory
    // file made here by a game that may not write would belong to this player, and the
    // owner's own game could then not write its store.
    const bool journal = fs::exists(path + "-wal", ec) || fs::exists(path + "-shm", ec);
    Opened last;
    for (int attempt = 0; attempt < 2; ++attempt) {
        const bool immutable = journal == (attempt == 1);
        c = Connection();
        const int flags = SQLITE_OPEN_READONLY | (immutable ? SQLITE_OPEN_URI : 0);
        int rc = openDb(immutable ? immutableUri(path) : path, flags, c, waitMs);
        if (rc != SQLITE_OK) {
            last = failure(c.db.get(), rc);
            continue;
        }
        Schema schema = Schema::Fresh;
        last = checkFile(c.db.get(), schema);
        if (last.outcome == Outcome::Ok && schema == Schema::Fresh)
            return {Outcome::Missing, "there is no saved progress yet"};
        if (last.outcome == Outcome::Ok) last = prepareSelect(c);
        if (last.outcome == Outcome::Ok) return last;
        // A busy store stays busy as an unchanging file too, and a broken one broken.
        if (last.outcome == Outcome::Unreadable || (last.code & 0xff) == SQLITE_BUSY) break;
    }
    c = Connection();
    return last;
}

int stepOnce(sqlite3_stmt* s) {
    int rc = sqlite3_step(s);
    sqlite3_reset(s);
    return rc;
}

bool diskTrouble(int rc) {
    rc &= 0xff;
    return rc == SQLITE_FULL || rc == SQLITE_IOERR;
}

class SqliteStorage : public core::Storage {
  public:
    // savingOff non-empty: a store opened only to read the progress; commits never write.
    SqliteStorage(Connection c, std::string path, core::Log& log, StoreLock lock,
                  std::string savingOff)
        : lock_(std::move(lock)),
          c_(std::move(c)),
          path_(std::move(path)),
          log_(log),
          savingOff_(std::move(savingOff)) {}

    std::vector<core::StoredEntry> loadAll(const std::string& table) override;
    bool commit(const std::string& table, const std::vector<core::StoredEntry>& entries) override;
    bool inMemory() const override { return !savingOff_.empty(); }
    std::string savingOff() const override { return savingOff_; }
    std::string savingOffNow() const override;
    void setLockWait(std::chrono::milliseconds wait) override {
        const auto ms = std::min<std::chrono::milliseconds::rep>(
            std::max<std::chrono::milliseconds::rep>(wait.count(), 0),
            std::numeric_limits<int>::max());
        sqlite3_busy_timeout(c_.db.get(), static_cast<int>(ms));
    }

  private:
    int write(const std::string& table, const std::vector<core::StoredEntry>& entries);
    bool stillTheStore();
    void checkpointAfterTrouble();

    // Declared first, so that it closes after the connection (see ~StoreLock).
    StoreLock lock_;  // held as long as the store is written
    Connection c_;
    std::string path_;
    core::Log& log_;
    std::string savingOff_;
    // A disk that keeps refusing would otherwise log a line every frame.
    bool failing_ = false;
    // A write failed for lack of space or an I/O fault; the journal may have grown and not been
    // folded back into the store.
    bool troubled_ = false;
};

std::vector<core::StoredEntry> SqliteStorage::loadAll(const std::string& table) {
    std::vector<core::StoredEntry> out;
    sqlite3_stmt* s = c_.select.get();
    sqlite3_bind_text(s, 1, table.data(), static_cast<int>(table.size()), SQLITE_TRANSIENT);
    int skipped = 0;
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        const auto* k = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        std::string key(k ? k : "", static_cast<std::size_t>(sqlite3_column_bytes(s, 0)));
        const int type = sqlite3_column_int(s, 1);
        if (type == kInt) {
            const sqlite3_int64 v = sqlite3_column_int64(s, 2);
            if (v >= std::numeric_limits<std::int32_t>::min() &&
                v <= std::numeric_limits<std::int32_t>::max()) {
                out.push_back({std::move(key), static_cast<std::int32_t>(v)});
                continue;
            }
        } else if (type == kReal) {
            const double v = sqlite3_column_double(s, 3);
            if (!std::isfinite(v) || std::fabs(v) <= FLT_MAX) {
                out.push_back({std::move(key), static_cast<float>(v)});
                continue;
            }
        } else if (type == kText) {
            const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(s, 4));
            out.push_back(
                {std::move(key),
                 std::string(t ? t : "", static_cast<std::size_t>(sqlite3_column_bytes(s, 4)))});
            continue;
        }
        ++skipped;
    }
    if (rc != SQLITE_DONE)
        log_.line("prefs: reading table " + table + " of " + path_ +
                  " stopped early: " + sqlite3_errmsg(c_.db.get()));
    if (skipped > 0)
        log_.line("prefs: skipped " + std::to_string(skipped) + " values of table " + table +
                  " in " + path_ + " that this game cannot read");
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
    return out;
}

bool SqliteStorage::commit(const std::string& table,
                           const std::vector<core::StoredEntry>& entries) {
    if (entries.empty()) return true;
    if (!savingOff_.empty() || !stillTheStore()) return false;
    const int rc = write(table, entries);
    if (rc == SQLITE_OK) {
        if (failing_) log_.line("prefs: writing to " + path_ + " works again");
        failing_ = false;
        if (troubled_) checkpointAfterTrouble();
        return true;
    }
    if (!failing_) log_.line("prefs: could not write to " + path_ + ": " + sqlite3_errstr(rc));
    failing_ = true;
    if (diskTrouble(rc)) troubled_ = true;
    if (!sqlite3_get_autocommit(c_.db.get())) stepOnce(c_.rollback.get());
    return false;
}

// The store's name must still name the file this game locked: a store removed or replaced
// while the game runs may already be another game's, and writing on would lose its progress or
// ours without a word. Saving stops for the session and the player is told.
bool SqliteStorage::stillTheStore() {
    if (lock_.stillNamesTheLockedFile()) return true;
    savingOff_ = kStoreReplaced;
    lock_.release();
    log_.line("prefs: " + path_ +
              " was removed or replaced while the game ran; progress will not be saved for the "
              "rest of this session");
    return false;
}

std::string SqliteStorage::savingOffNow() const {
    if (savingOff_ != kAnotherCopy) return savingOff_;
    return lock_.heldByAnotherNow() ? kAnotherCopyStill : kAnotherCopyWas;
}

int SqliteStorage::write(const std::string& table, const std::vector<core::StoredEntry>& entries) {
    int rc = stepOnce(c_.begin.get());
    if (rc != SQLITE_DONE) return rc;
    sqlite3_stmt* s = c_.upsert.get();
    for (const auto& e : entries) {
        sqlite3_clear_bindings(s);
        sqlite3_bind_text(s, 1, table.data(), static_cast<int>(table.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(s, 2, e.key.data(), static_cast<int>(e.key.size()), SQLITE_TRANSIENT);
        if (const auto* i = std::get_if<std::int32_t>(&e.value)) {
            sqlite3_bind_int(s, 3, kInt);
            sqlite3_bind_int64(s, 4, *i);
        } else if (const auto* r = std::get_if<float>(&e.value)) {
            sqlite3_bind_int(s, 3, kReal);
            sqlite3_bind_double(s, 5, *r);
        } else {
            const auto& t = std::get<std::string>(e.value);
            sqlite3_bind_int(s, 3, kText);
            sqlite3_bind_text(s, 6, t.data(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
        }
        if ((rc = stepOnce(s)) != SQLITE_DONE) return rc;
    }
    rc = stepOnce(c_.commit.get());
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// Once space is back, the journal is folded into the store and cut back to nothing, so that
// the space it took while the disk was full is given back and later commits start clean.
void SqliteStorage::checkpointAfterTrouble() {
    int logFrames = 0, done = 0;
    const int rc = sqlite3_wal_checkpoint_v2(c_.db.get(), nullptr, SQLITE_CHECKPOINT_TRUNCATE,
                                             &logFrames, &done);
    if (rc == SQLITE_OK) {
        troubled_ = false;
        log_.line("prefs: folded the journal of " + path_ + " back into the store");
    }
}

std::unique_ptr<core::Storage> inMemory(core::Log& log, const std::string& why,
                                        const std::string& savingOff) {
    log.line("prefs: " + why + "; progress will not be saved this session");
    return std::make_unique<core::MemoryStorage>(savingOff);
}

// The store and the journal files beside it move together, so that the moved copy still opens
// with everything it held, and a fresh store never replays an old journal.
bool moveAside(const fs::path& db, const fs::path& aside, std::string& why) {
    for (const char* suffix : {"-wal", "-shm", ""}) {
        const fs::path from = db.string() + suffix;
        std::error_code ec;
        if (*suffix && !fs::exists(fs::symlink_status(from, ec))) continue;
        fs::rename(from, aside.string() + suffix, ec);
        if (ec) {
            why = "cannot move " + from.string() + " aside: " + ec.message();
            return false;
        }
    }
    return true;
}

// What the player is told when a store that exists cannot be written.
std::string savingOffFor(const StoreLock& lock, const Opened& writable, bool fileExists) {
    if (lock.state() == StoreLock::State::HeldByAnother) return kAnotherCopy;
    if (lock.state() == StoreLock::State::Unavailable && writable.code == SQLITE_OK)
        return fileExists ? "the save file cannot be written" : "the save folder cannot be written";
    if ((writable.code & 0xff) == SQLITE_BUSY) return "another program is holding the save";
    if ((writable.code & 0xff) == SQLITE_FULL) return "the disk is full";
    if ((writable.code & 0xff) == SQLITE_READONLY) return "the save file cannot be written";
    return "the save cannot be written (" + writable.reason + ")";
}

}  // namespace

fs::path brokenStoreName(const fs::path& db, std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    const std::string base = db.string() + ".broken-" + stamp;
    fs::path name = base;
    std::error_code ec;
    for (int n = 1; fs::exists(fs::symlink_status(name, ec)); ++n)
        name = base + "-" + std::to_string(n);
    return name;
}

std::unique_ptr<core::Storage> openSqliteStorage(const std::string& dataDir, core::Log& log) {
    if (dataDir.empty()) return inMemory(log, "no data folder is known", "no save folder is known");
    // An absolute path is never taken for a URI, whatever the folder is called ("file:...").
    // Every call on the path answers with an error code: a name the system refuses (too long,
    // a part over 255 bytes) is a folder that cannot be used, never a crash.
    std::error_code ec;
    const fs::path dir = fs::absolute(dataDir, ec);
    if (ec)
        return inMemory(log, "cannot use the data folder " + dataDir + " (" + ec.message() + ")",
                        "the save folder cannot be used");
    fs::create_directories(dir, ec);
    std::error_code isDirError;
    if (!fs::is_directory(dir, isDirError))
        return inMemory(log,
                        "cannot use the data folder " + dir.string() + " (" +
                            (ec           ? ec
                             : isDirError ? isDirError
                                          : std::make_error_code(std::errc::not_a_directory))
                                .message() +
                            ")",
                        "the save folder cannot be used");

    const std::string path = (dir / "studyroom.db").string();
    // SQLite opens the journals beside the store as they are; a FIFO there would hang it.
    for (const char* suffix : {"-wal", "-shm"}) {
        const std::string kind = core::oddFileKind(path + suffix);
        if (!kind.empty())
            return inMemory(
                log, path + suffix + " is " + kind + ", not a journal of the store",
                std::string("the save's journal studyroom.db") + suffix + " is " + kind);
    }
    StoreLock lock(path);
    if (lock.state() == StoreLock::State::NotAFile) {
        const std::string kind = core::oddFileKind(path);
        return inMemory(
            log, lock.why(),
            "the save file studyroom.db is " + (kind.empty() ? "a link to nothing" : kind));
    }
    Connection c;
    Opened writable{Outcome::Unusable, lock.why()};
    if (lock.state() == StoreLock::State::Held) {
        writable = openWritable(path, c);
        if (writable.outcome == Outcome::Unreadable) {
            c = Connection();
            const fs::path aside = brokenStoreName(path, std::time(nullptr));
            std::string why;
            if (!moveAside(path, aside, why))
                return inMemory(
                    log, path + " is not a readable store (" + writable.reason + ") and " + why,
                    "the save cannot be read or moved aside");
            log.line("prefs: " + path + " is not a readable store (" + writable.reason +
                     "); moved it to " + aside.string() + " and started a fresh one");
            // The lock went aside with the file; the fresh store is locked afresh.
            lock = StoreLock(path);
            writable = lock.state() == StoreLock::State::Held
                           ? openWritable(path, c)
                           : Opened{Outcome::Unusable, lock.why()};
        }
        if (writable.outcome == Outcome::Ok)
            return std::make_unique<SqliteStorage>(std::move(c), path, log, std::move(lock),
                                                   std::string());
        // A game that cannot write must not keep the one that can from saving.
        lock.release();
    }

    // Saving is off; what is saved is still the player's and is shown.
    std::error_code existsError;
    std::string off = savingOffFor(lock, writable, fs::exists(path, existsError));
    c = Connection();
    // A store that stayed busy through the wait above is not waited for as long again.
    const bool busy = (writable.code & 0xff) == SQLITE_BUSY;
    Opened readable = openReadOnly(path, c, busy ? kStartWaitMs / 10 : kStartWaitMs);
    if (readable.outcome == Outcome::Ok) {
        log.line("prefs: cannot write " + path + " (" + writable.reason +
                 "); read the saved progress, and progress will not be saved this session");
        return std::make_unique<SqliteStorage>(std::move(c), path, log, std::move(lock), off);
    }
    // Never an empty game shown as if it were the player's: what could not be read is said.
    if (readable.outcome != Outcome::Missing) off = "the saved progress could not be read: " + off;
    return inMemory(
        log, "cannot use " + path + " (" + writable.reason + "; " + readable.reason + ")", off);
}

}  // namespace platform
