#pragma once

#include <string>
#include <unordered_map>

#include "server/sql.h"

struct sqlite3;
struct sqlite3_stmt;

namespace server {

// A connection to the service's SQLite file, in WAL mode, waiting on a busy file rather than
// failing at once.
class SqliteConnection : public SqlConnection {
  public:
    explicit SqliteConnection(const std::string& path);
    ~SqliteConnection() override;
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    Dialect dialect() const override { return Dialect::Sqlite; }
    SqlRows query(const std::string& sql, const std::vector<SqlValue>& params) override;
    void beginWrite() override;
    void commit() override;
    void rollback() override;
    bool healthy() const override { return db_ != nullptr; }

  private:
    void exec(const char* sql);
    sqlite3_stmt* prepared(const std::string& sql);
    sqlite3* db_ = nullptr;
    // Each statement is compiled once per connection and reused.
    std::unordered_map<std::string, sqlite3_stmt*> statements_;
};

}  // namespace server
