#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace server {

// A bound parameter of a statement: outside input only ever reaches SQL this way.
using SqlValue = std::variant<std::nullptr_t, std::int64_t, double, std::string>;

// One answered row: every column as text (nullopt for NULL), as both stores can give it.
struct SqlRow {
    std::vector<std::optional<std::string>> columns;
    const std::optional<std::string>& operator[](std::size_t i) const { return columns.at(i); }
    std::string text(std::size_t i) const;
    std::int64_t integer(std::size_t i) const;
    double real(std::size_t i) const;
    bool isNull(std::size_t i) const { return !columns.at(i).has_value(); }
};

using SqlRows = std::vector<SqlRow>;

// Which dialect a statement is written for where the two stores differ.
enum class Dialect { Sqlite, Postgres };

// One connection to a store. Statements are written with $1, $2 … placeholders; each backend
// binds them its own way. Every failure throws StoreError.
class SqlConnection {
  public:
    virtual ~SqlConnection() = default;
    virtual Dialect dialect() const = 0;
    virtual SqlRows query(const std::string& sql, const std::vector<SqlValue>& params = {}) = 0;
    // Begins a transaction that will write (SQLite takes the write lock at once, so two
    // writers never deadlock upgrading).
    virtual void beginWrite() = 0;
    virtual void commit() = 0;
    virtual void rollback() = 0;
    // False once the connection is known broken; the pool then drops it.
    virtual bool healthy() const = 0;
};

// Rolls back on scope exit unless committed.
class Transaction {
  public:
    explicit Transaction(SqlConnection& c) : c_(c) { c_.beginWrite(); }
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit() {
        c_.commit();
        done_ = true;
    }

  private:
    SqlConnection& c_;
    bool done_ = false;
};

}  // namespace server
