#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include <httplib.h>

namespace server {

// The phone page's files from one folder: the brotli or gzip copy made beside a file when the
// caller takes it, the file's type, a year's caching for names that carry a content hash and
// revalidation (ETag) for the rest. Nothing outside the folder is ever served.
class Site {
  public:
    explicit Site(const std::filesystem::path& dir);

    // Answers a GET or HEAD; false when no such file is served (the caller answers 404).
    bool serve(const httplib::Request& req, httplib::Response& res) const;

    // The file under the folder a request's path names, or nullopt when the path is not one
    // the page may ask for. Public so the refusals can be read beside the rule.
    std::optional<std::filesystem::path> resolve(const std::string& rawTarget,
                                                 const std::string& decodedPath) const;

  private:
    std::filesystem::path root_;
};

// The Content-Type of a served file, by its extension.
std::string contentTypeOf(const std::filesystem::path& file);

// True for a name such as "page.3fa2b1c9.js": a content hash of 8 or more hex digits.
bool carriesContentHash(const std::string& fileName);

}  // namespace server
