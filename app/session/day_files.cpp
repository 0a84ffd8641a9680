#include "app/session/day_files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

namespace app {

std::string dayFileName(const std::string& base, int n) {
    return n <= 1 ? base : base + "-" + std::to_string(n);
}

bool writeWhole(const std::string& path, const std::string& text, std::string& why) {
    const std::string part = path + ".part";
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        if (!out) {
            why = "cannot write " + part + ": " + std::strerror(errno);
            return false;
        }
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        out.flush();
        if (!out) {
            why = "cannot write " + part + " (disk full?)";
            std::remove(part.c_str());
            return false;
        }
    }
    if (std::rename(part.c_str(), path.c_str()) != 0) {
        why = "cannot rename " + part + " to " + path + ": " + std::strerror(errno);
        std::remove(part.c_str());
        return false;
    }
    return true;
}

}  // namespace app
