#include "platform/sqlite/sqlite_storage.h"

#include <sqlite3.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <system_error>
#include <utility>

#include "core/memory_storage.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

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
    Unusable,    // the file or folder cannot be used right now: keep it, run in memory
};

struct Opened {
    Outcome outcome = Outcome::Ok;
    std::string reason;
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

// Checks before anything is written, so that a file of someone else's keeps its bytes when it
// is moved aside.
Opened openStore(const std::string& path, Connection& c) {
    sqlite3* raw = nullptr;
    int rc =
        sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    c.db.reset(raw);
    if (rc != SQLITE_OK) return {Outcome::Unusable, raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc)};
    sqlite3* db = c.db.get();
    sqlite3_extended_result_codes(db, 1);
    // Another copy of the game may hold the file for a moment.
    sqlite3_busy_timeout(db, 200);
    auto failed = [&](int code) -> Opened {
        return {unreadable(code) ? Outcome::Unreadable : Outcome::Unusable, sqlite3_errmsg(db)};
    };

    std::string check;
    if ((rc = run(db, "PRAGMA quick_check", &check)) != SQLITE_OK) return failed(rc);
    if (check != "ok") return {Outcome::Unreadable, "damaged: " + check};

    std::string tables, ours;
    if ((rc = run(db, "SELECT count(*) FROM sqlite_master WHERE type = 'table'", &tables)) !=
            SQLITE_OK ||
        (rc = run(db, "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'kv'",
                  &ours)) != SQLITE_OK)
        return failed(rc);
    const bool fresh = tables == "0";
    if (!fresh && ours == "0") return {Outcome::Unreadable, "a database of another kind"};

    // Our statements compile only against a kv table of our shape; on a file that has one,
    // that is the last check before the first write.
    auto prepareData = [&]() {
        c.select = prepare(db, "SELECT key, type, ival, rval, tval FROM kv WHERE tbl = ?1", rc);
        if (rc != SQLITE_OK) return;
        c.upsert = prepare(db,
                           "INSERT INTO kv(tbl, key, type, ival, rval, tval) "
                           "VALUES(?1, ?2, ?3, ?4, ?5, ?6) ON CONFLICT(tbl, key) DO UPDATE SET "
                           "type = excluded.type, ival = excluded.ival, rval = excluded.rval, "
                           "tval = excluded.tval",
                           rc);
    };
    if (!fresh) {
        prepareData();
        if (rc != SQLITE_OK)
            return {Outcome::Unreadable, std::string("table kv: ") + sqlite3_errmsg(db)};
    }

    // WAL with NORMAL sync: a commit is in the operating system's hands when it returns, which
    // is all that surviving a killed process needs, and it costs no fsync per frame.
    if ((rc = run(db, "PRAGMA journal_mode = WAL")) != SQLITE_OK ||
        (rc = run(db, "PRAGMA synchronous = NORMAL")) != SQLITE_OK)
        return failed(rc);
    if (fresh) {
        rc = run(db,
                 "CREATE TABLE kv(tbl TEXT NOT NULL, key TEXT NOT NULL, type INTEGER NOT NULL, "
                 "ival INTEGER, rval REAL, tval TEXT, PRIMARY KEY(tbl, key))");
        if (rc == SQLITE_OK) prepareData();
        if (rc != SQLITE_OK) return failed(rc);
    }
    c.begin = prepare(db, "BEGIN IMMEDIATE", rc);
    if (rc == SQLITE_OK) c.commit = prepare(db, "COMMIT", rc);
    if (rc == SQLITE_OK) c.rollback = prepare(db, "ROLLBACK", rc);
    if (rc != SQLITE_OK) return failed(rc);
    return {};
}

int stepOnce(sqlite3_stmt* s) {
    int rc = sqlite3_step(s);
    sqlite3_reset(s);
    return rc;
}

class SqliteStorage : public core::Storage {
  public:
    SqliteStorage(Connection c, std::string path, core::Log& log)
        : c_(std::move(c)), path_(std::move(path)), log_(log) {}

    std::vector<core::StoredEntry> loadAll(const std::string& table) override;
    bool commit(const std::string& table, const std::vector<core::StoredEntry>& entries) override;
    bool inMemory() const override { return false; }

  private:
    bool write(const std::string& table, const std::vector<core::StoredEntry>& entries);

    Connection c_;
    std::string path_;
    core::Log& log_;
    // A disk that keeps refusing would otherwise log a line every frame.
    bool failing_ = false;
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
    if (write(table, entries)) {
        failing_ = false;
        return true;
    }
    if (!failing_)
        log_.line("prefs: could not write to " + path_ + ": " + sqlite3_errmsg(c_.db.get()));
    failing_ = true;
    if (!sqlite3_get_autocommit(c_.db.get())) stepOnce(c_.rollback.get());
    return false;
}

bool SqliteStorage::write(const std::string& table, const std::vector<core::StoredEntry>& entries) {
    if (stepOnce(c_.begin.get()) != SQLITE_DONE) return false;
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
        if (stepOnce(s) != SQLITE_DONE) return false;
    }
    return stepOnce(c_.commit.get()) == SQLITE_DONE;
}

std::unique_ptr<core::Storage> inMemory(core::Log& log, const std::string& why) {
    log.line("prefs: " + why + "; progress will not be saved this session");
    return std::make_unique<core::MemoryStorage>();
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
    if (dataDir.empty()) return inMemory(log, "no data folder is known");
    const fs::path dir(dataDir);
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec || !fs::is_directory(dir, ec))
        return inMemory(log, "cannot use the data folder " + dir.string() +
                                 (ec ? " (" + ec.message() + ")" : std::string()));

    const std::string path = (dir / "studyroom.db").string();
    Connection c;
    Opened opened = openStore(path, c);
    if (opened.outcome == Outcome::Unreadable) {
        c = Connection();
        const fs::path aside = brokenStoreName(path, std::time(nullptr));
        std::string why;
        if (!moveAside(path, aside, why))
            return inMemory(log,
                            path + " is not a readable store (" + opened.reason + ") and " + why);
        log.line("prefs: " + path + " is not a readable store (" + opened.reason +
                 "); moved it to " + aside.string() + " and started a fresh one");
        opened = openStore(path, c);
    }
    if (opened.outcome != Outcome::Ok)
        return inMemory(log, "cannot open " + path + " (" + opened.reason + ")");
    return std::make_unique<SqliteStorage>(std::move(c), path, log);
}

}  // namespace platform
