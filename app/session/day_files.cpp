#include "app/session/day_files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/whole_file.h"

namespace app {

std::string dayFileName(const std::string& base, int n) {
    return n <= 1 ? base : base + "-" + std::to_string(n);
}

bool writeWhole(const std::string& path, const std::string& text, std::string& why) {
    const std::string part = path + ".part";
    core::CFile out = core::openCFile(part, "wb");
    if (!out) {
        why = "cannot write " + part + ": " + std::strerror(errno);
        return false;
    }
    const bool written = std::fwrite(text.data(), 1, text.size(), out.get()) == text.size();
    if (std::fclose(out.release()) != 0 || !written) {
        why = "cannot write " + part + " (disk full?)";
        std::remove(part.c_str());
        return false;
    }
    if (std::rename(part.c_str(), path.c_str()) != 0) {
        why = "cannot rename " + part + " to " + path + ": " + std::strerror(errno);
        std::remove(part.c_str());
        return false;
    }
    return true;
}

}  // namespace app
