#pragma once

#include <memory>
#include <string>

#include "server/store.h"

namespace server {

// The store a command line names: PostgreSQL at `uri` when given, else the SQLite file in
// `dataDir` (made when absent). Throws StoreError with the reason.
std::unique_ptr<Store> openStore(const std::string& dataDir, const std::string& uri);

}  // namespace server
