/*
 * Turns the optional text columns of a row into strings and numbers, and rolls back a transaction
 * that was not committed.
 */
#include "server/sql.h"

#include <cstdlib>

#include "server/api_error.h"

namespace server {

std::string SqlRow::text(std::size_t i) const {
    const auto& c = columns.at(i);
    return c ? *c : std::string();
}

std::int64_t SqlRow::integer(std::size_t i) const {
    const auto& c = columns.at(i);
    // NULL reads as 0 here, so isNull is what tells it from a stored 0.
    if (!c) return 0;
    return std::strtoll(c->c_str(), nullptr, 10);
}

double SqlRow::real(std::size_t i) const {
    const auto& c = columns.at(i);
    if (!c) return 0.0;
    return std::strtod(c->c_str(), nullptr);
}

Transaction::~Transaction() {
    if (done_) return;
    try {
        c_.rollback();
    } catch (const StoreError&) {
        // The connection is already broken; the pool drops it.
    }
}

}  // namespace server
