#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/whole_file.h"

namespace core {

// The developer's diagnostic log: one line per call, to stderr and to a file in the data
// folder. Lines are also kept in memory so that scripts can ask whether a line was written.
class Log {
  public:
    Log() = default;
    Log(const Log&) = delete;
    Log& operator=(const Log&) = delete;

    // Starts appending to a file as well; an unopenable file, or one that is not a regular file,
    // leaves stderr only.
    void openFile(const std::string& path);
    void setEcho(bool toStderr) { echo_ = toStderr; }

    void line(std::string_view text);

    bool has(std::string_view fragment) const;
    const std::vector<std::string>& lines() const { return lines_; }

  private:
    CFile file_;
    bool echo_ = true;
    std::vector<std::string> lines_;
};

}  // namespace core
