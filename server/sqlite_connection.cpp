#include "server/sqlite_connection.h"

#include <sqlite3.h>

#include <cstdio>

#include "server/api_error.h"

namespace server {

namespace {

// How long a statement waits for another writer before the request fails with 503.
constexpr int kBusyMilliseconds = 5000;

// Placeholders are written $1, $2 …; SQLite's ?1, ?2 bind by the same numbers.
std::string numbered(const std::string& sql) {
    std::string out = sql;
    for (char& c : out) {
        if (c == '$') c = '?';
    }
    return out;
}

// Leaves a reused statement ready for its next use, however this one ended.
struct Resetting {
    sqlite3_stmt* s;
    ~Resetting() {
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
    }
};

}  // namespace

SqliteConnection::SqliteConnection(const std::string& path) {
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
        // A failed open usually still yields a handle that holds the message, so the text is
        // copied before the handle is closed.
        std::string why = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        db_ = nullptr;
        throw StoreError("cannot open " + path + ": " + why);
    }
    sqlite3_busy_timeout(db_, kBusyMilliseconds);
    exec("PRAGMA journal_mode=WAL");
    exec("PRAGMA synchronous=NORMAL");
    // SQLite keeps this setting per connection, so it has to be made on each open.
    exec("PRAGMA foreign_keys=ON");
}

SqliteConnection::~SqliteConnection() {
    // Statements are finalized first, because sqlite3_close refuses a handle that still has some.
    for (auto& [sql, statement] : statements_)
        sqlite3_finalize(statement);
    sqlite3_close(db_);
}

sqlite3_stmt* SqliteConnection::prepared(const std::string& sql) {
    auto it = statements_.find(sql);
    if (it != statements_.end()) return it->second;
    sqlite3_stmt* statement = nullptr;
    std::string text = numbered(sql);
    if (sqlite3_prepare_v3(db_, text.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) !=
        SQLITE_OK) {
        throw StoreError(std::string("SQLite: ") + sqlite3_errmsg(db_));
    }
    // The key is the text as the caller wrote it, with $, so the lookup above needs no rewriting.
    statements_.emplace(sql, statement);
    return statement;
}

void SqliteConnection::exec(const char* sql) {
    query(sql, {});
}

SqlRows SqliteConnection::query(const std::string& sql, const std::vector<SqlValue>& params) {
    Resetting st{prepared(sql)};
    for (std::size_t i = 0; i < params.size(); ++i) {
        int at = static_cast<int>(i + 1);
        const SqlValue& v = params[i];
        if (std::holds_alternative<std::nullptr_t>(v)) {
            sqlite3_bind_null(st.s, at);
        } else if (auto n = std::get_if<std::int64_t>(&v)) {
            sqlite3_bind_int64(st.s, at, *n);
        } else if (auto d = std::get_if<double>(&v)) {
            sqlite3_bind_double(st.s, at, *d);
        } else {
            const auto& s = std::get<std::string>(v);
            sqlite3_bind_text(st.s, at, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
        }
    }
    SqlRows rows;
    for (;;) {
        int rc = sqlite3_step(st.s);
        if (rc == SQLITE_DONE) break;
        if (rc != SQLITE_ROW) throw StoreError(std::string("SQLite: ") + sqlite3_errmsg(db_));
        SqlRow row;
        int n = sqlite3_column_count(st.s);
        for (int c = 0; c < n; ++c) {
            int type = sqlite3_column_type(st.s, c);
            if (type == SQLITE_NULL) {
                row.columns.emplace_back();
            } else if (type == SQLITE_FLOAT) {
                // Every digit of the double, so a percent comes back as it went in.
                char buffer[32];
                // 17 significant digits identify a double: 0.1 is written as 0.10000000000000001,
                // which strtod reads back as the same value.
                std::snprintf(buffer, sizeof buffer, "%.17g", sqlite3_column_double(st.s, c));
                row.columns.emplace_back(buffer);
            } else {
                const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st.s, c));
                // The byte count is asked for after the text, since reading an integer as text
                // converts it first.
                row.columns.emplace_back(std::string(t, sqlite3_column_bytes(st.s, c)));
            }
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

void SqliteConnection::beginWrite() {
    exec("BEGIN IMMEDIATE");
}
void SqliteConnection::commit() {
    exec("COMMIT");
}
void SqliteConnection::rollback() {
    exec("ROLLBACK");
}

}  // namespace server
