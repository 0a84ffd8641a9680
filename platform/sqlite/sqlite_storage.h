#pragma once

#include <ctime>
#include <filesystem>
#include <memory>
#include <string>

#include "core/log.h"
#include "core/storage.h"

namespace platform {

// The player's store: <dataDir>/studyroom.db, created with its folder when missing. Never
// fails, and never hides what is saved: a file that is not a readable store of ours is moved
// aside (see brokenStoreName) and a fresh one started. Only the game that holds the folder's
// lock (see StoreLock) writes; when another game holds it, or the folder, disk or file cannot
// be written, the saved progress is read without changing the file and savingOff() says why
// nothing will be saved; with nothing readable either, the store is in memory. Either way a
// line goes to the log. Commits never wait for another program's lock unless setLockWait says.
std::unique_ptr<core::Storage> openSqliteStorage(const std::string& dataDir, core::Log& log);

// Where an unreadable store is moved: "<db>.broken-YYYYMMDD-HHMMSS" (local time of `when`),
// with "-1", "-2", ... added while that name is taken.
std::filesystem::path brokenStoreName(const std::filesystem::path& db, std::time_t when);

}  // namespace platform
