#include "core/whole_file.h"

namespace core {

std::optional<std::string> readWholeFile(const std::string& path, std::size_t limit) {
    CFile in = openCFile(path, "rb");
    if (!in) return std::nullopt;
    std::string text;
    char buf[65536];
    while (text.size() <= limit) {
        const std::size_t n = std::fread(buf, 1, sizeof buf, in.get());
        text.append(buf, n);
        if (n < sizeof buf) break;
    }
    if (std::ferror(in.get())) return std::nullopt;
    if (text.size() > limit + 1) text.resize(limit + 1);
    return text;
}

bool writeWholeFile(const std::string& path, std::string_view text) {
    CFile out = openCFile(path, "wb");
    if (!out) return false;
    const bool written = std::fwrite(text.data(), 1, text.size(), out.get()) == text.size() &&
                         std::fflush(out.get()) == 0;
    // A full disk may show only when the file is closed.
    return std::fclose(out.release()) == 0 && written;
}

}  // namespace core
