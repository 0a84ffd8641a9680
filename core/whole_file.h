#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace core {

// Files through the C library's stdio rather than the stream library: the browser's module
// would otherwise carry the streams' locale machinery, a large share of what a phone downloads.
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using CFile = std::unique_ptr<std::FILE, FileCloser>;

inline CFile openCFile(const std::string& path, const char* mode) {
    return CFile(std::fopen(path.c_str(), mode));
}

// The file's bytes, or nothing when it cannot be opened or read. At most `limit` + 1 bytes are
// read, so that a caller can tell a file over its limit without reading all of it.
std::optional<std::string> readWholeFile(const std::string& path,
                                         std::size_t limit = std::string().max_size() - 1);

// Writes `text` as the whole of `path` (created or emptied); false unless every byte reached
// the file.
bool writeWholeFile(const std::string& path, std::string_view text);

}  // namespace core
