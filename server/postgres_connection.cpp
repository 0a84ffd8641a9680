#include "server/postgres_connection.h"

#include <libpq-fe.h>

#include <cstdio>

#include "server/api_error.h"

namespace server {

namespace {

struct Result {
    PGresult* r = nullptr;
    ~Result() { PQclear(r); }
};

std::string asText(const SqlValue& v) {
    if (auto n = std::get_if<std::int64_t>(&v)) return std::to_string(*n);
    if (auto d = std::get_if<double>(&v)) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%.17g", *d);
        return buffer;
    }
    return std::get<std::string>(v);
}

}  // namespace

PostgresConnection::PostgresConnection(const std::string& uri) {
    conn_ = PQconnectdb(uri.c_str());
    if (PQstatus(conn_) != CONNECTION_OK) {
        std::string why = conn_ ? PQerrorMessage(conn_) : "out of memory";
        PQfinish(conn_);
        conn_ = nullptr;
        while (!why.empty() && (why.back() == '\n' || why.back() == ' '))
            why.pop_back();
        throw StoreError("cannot connect to PostgreSQL: " + why);
    }
    // Notices (an index that already exists …) are not the log's business.
    PQsetNoticeProcessor(
        conn_, [](void*, const char*) {}, nullptr);
}

PostgresConnection::~PostgresConnection() {
    PQfinish(conn_);
}

const std::string& PostgresConnection::prepared(const std::string& sql, int params) {
    auto it = statements_.find(sql);
    if (it != statements_.end()) return it->second;
    std::string name = "s" + std::to_string(statements_.size());
    Result res;
    res.r = PQprepare(conn_, name.c_str(), sql.c_str(), params, nullptr);
    if (PQresultStatus(res.r) != PGRES_COMMAND_OK) {
        std::string why = PQerrorMessage(conn_);
        while (!why.empty() && why.back() == '\n')
            why.pop_back();
        throw StoreError("PostgreSQL: " + why);
    }
    return statements_.emplace(sql, name).first->second;
}

bool PostgresConnection::healthy() const {
    return conn_ && PQstatus(conn_) == CONNECTION_OK;
}

SqlRows PostgresConnection::query(const std::string& sql, const std::vector<SqlValue>& params) {
    // Outside a transaction a statement may be sent again on a fresh connection: the kept one
    // may have been cut by a restart of the database since its last use.
    bool alone = PQtransactionStatus(conn_) == PQTRANS_IDLE;
    try {
        return execute(sql, params);
    } catch (const StoreError&) {
        if (!alone || PQstatus(conn_) == CONNECTION_OK) throw;
        PQreset(conn_);
        statements_.clear();
        if (PQstatus(conn_) != CONNECTION_OK) throw;
        return execute(sql, params);
    }
}

SqlRows PostgresConnection::execute(const std::string& sql, const std::vector<SqlValue>& params) {
    std::vector<std::string> texts(params.size());
    std::vector<const char*> values(params.size(), nullptr);
    for (std::size_t i = 0; i < params.size(); ++i) {
        if (std::holds_alternative<std::nullptr_t>(params[i])) continue;
        texts[i] = asText(params[i]);
        values[i] = texts[i].c_str();
    }
    Result res;
    int n = static_cast<int>(params.size());
    res.r = PQexecPrepared(conn_, prepared(sql, n).c_str(), n, values.data(), nullptr, nullptr, 0);
    ExecStatusType status = PQresultStatus(res.r);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        std::string why = PQerrorMessage(conn_);
        while (!why.empty() && why.back() == '\n')
            why.pop_back();
        throw StoreError("PostgreSQL: " + why);
    }
    SqlRows rows;
    int count = PQntuples(res.r), m = PQnfields(res.r);
    rows.reserve(count);
    for (int i = 0; i < count; ++i) {
        SqlRow row;
        row.columns.reserve(m);
        for (int c = 0; c < m; ++c) {
            if (PQgetisnull(res.r, i, c)) {
                row.columns.emplace_back();
            } else {
                row.columns.emplace_back(
                    std::string(PQgetvalue(res.r, i, c), PQgetlength(res.r, i, c)));
            }
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

void PostgresConnection::beginWrite() {
    query("BEGIN", {});
}
void PostgresConnection::commit() {
    query("COMMIT", {});
}
void PostgresConnection::rollback() {
    query("ROLLBACK", {});
}

}  // namespace server
