/*
 * Picks the database behind the server's store and gives Store::open a factory that holds its own
 * copy of the address or path.
 */
#include "server/store_opener.h"

#include <filesystem>
#include <system_error>

#include "server/api_error.h"
#include "server/postgres_connection.h"
#include "server/sqlite_connection.h"

namespace server {

std::unique_ptr<Store> openStore(const std::string& dataDir, const std::string& uri) {
    if (!uri.empty()) {
        return Store::open([uri] { return std::make_unique<PostgresConnection>(uri); });
    }
    std::error_code ec;
    // A folder that already exists leaves ec clear, so only a real failure becomes a StoreError.
    std::filesystem::create_directories(dataDir, ec);
    if (ec) throw StoreError("cannot make the folder " + dataDir + ": " + ec.message());
    std::string file = (std::filesystem::path(dataDir) / "studyroom-service.sqlite").string();
    return Store::open([file] { return std::make_unique<SqliteConnection>(file); });
}

}  // namespace server
