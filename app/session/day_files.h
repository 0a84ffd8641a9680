#pragma once

#include <string>

namespace app {

// The file of the n-th day (from 1) a run records to: FILE, then FILE-2, FILE-3, ...
std::string dayFileName(const std::string& base, int n);

// Writes beside the file, then renames over it, so a reader never sees half a replay. False
// with the reason on failure.
bool writeWhole(const std::string& path, const std::string& text, std::string& why);

}  // namespace app
