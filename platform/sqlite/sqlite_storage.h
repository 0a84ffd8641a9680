#pragma once

#include <ctime>
#include <filesystem>
#include <memory>
#include <string>

#include "core/log.h"
#include "core/storage.h"

namespace platform {

// The player's store: <dataDir>/studyroom.db, created with its folder when missing. Never
// fails: a file that is not a readable store is moved aside (see brokenStoreName) and a fresh
// one started; a folder or file that cannot be used gives an in-memory store. Either way a
// line goes to the log.
std::unique_ptr<core::Storage> openSqliteStorage(const std::string& dataDir, core::Log& log);

// Where an unreadable store is moved: "<db>.broken-YYYYMMDD-HHMMSS" (local time of `when`),
// with "-1", "-2", ... added while that name is taken.
std::filesystem::path brokenStoreName(const std::filesystem::path& db, std::time_t when);

}  // namespace platform
