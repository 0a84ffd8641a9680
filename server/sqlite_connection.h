#pragma once

#include <string>

#include "server/sql.h"

struct sqlite3;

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
    sqlite3* db_ = nullptr;
};

}  // namespace server
