#pragma once

#include <string>
#include <unordered_map>

#include "server/sql.h"

struct pg_conn;

namespace server {

// A connection to PostgreSQL through libpq. Parameters travel as text beside the statement
// (never inside it); the server infers their types from where they stand.
class PostgresConnection : public SqlConnection {
  public:
    explicit PostgresConnection(const std::string& uri);
    ~PostgresConnection() override;
    PostgresConnection(const PostgresConnection&) = delete;
    PostgresConnection& operator=(const PostgresConnection&) = delete;

    Dialect dialect() const override { return Dialect::Postgres; }
    SqlRows query(const std::string& sql, const std::vector<SqlValue>& params) override;
    void beginWrite() override;
    void commit() override;
    void rollback() override;
    bool healthy() const override;

  private:
    SqlRows execute(const std::string& sql, const std::vector<SqlValue>& params);
    // The name of the statement prepared for this text on this connection.
    const std::string& prepared(const std::string& sql, int params);
    pg_conn* conn_ = nullptr;
    std::unordered_map<std::string, std::string> statements_;
};

}  // namespace server
