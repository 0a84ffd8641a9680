#include "server/site.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <system_error>
#include <utility>

namespace server {

namespace fs = std::filesystem;

namespace {

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// True when the request's Accept-Encoding names the coding without refusing it ("br;q=0").
bool accepts(const std::string& header, const std::string& coding) {
    std::stringstream list(lower(header));
    std::string item;
    while (std::getline(list, item, ',')) {
        item.erase(std::remove_if(item.begin(), item.end(), ::isspace), item.end());
        std::size_t semi = item.find(';');
        if (item.substr(0, semi) != coding) continue;
        std::size_t q = item.find(";q=");
        return q == std::string::npos || std::strtod(item.c_str() + q + 3, nullptr) > 0.0;
    }
    return false;
}

bool regularInside(const fs::path& root, const fs::path& file) {
    std::error_code ec;
    fs::path real = fs::canonical(file, ec);
    if (ec || !fs::is_regular_file(real, ec)) return false;
    auto [r, f] = std::mismatch(root.begin(), root.end(), real.begin(), real.end());
    return r == root.end() && f != real.end();
}

std::optional<std::string> readAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

Site::Site(const fs::path& dir) : root_(fs::canonical(dir)) {}

std::string contentTypeOf(const fs::path& file) {
    static const std::pair<const char*, const char*> kTypes[] = {
        {".html", "text/html; charset=utf-8"},
        {".js", "text/javascript; charset=utf-8"},
        {".mjs", "text/javascript; charset=utf-8"},
        {".css", "text/css; charset=utf-8"},
        {".wasm", "application/wasm"},
        {".json", "application/json"},
        {".webmanifest", "application/manifest+json"},
        {".woff2", "font/woff2"},
        {".svg", "image/svg+xml"},
        {".png", "image/png"},
        {".data", "application/octet-stream"},
        {".txt", "text/plain; charset=utf-8"},
    };
    std::string ext = lower(file.extension().string());
    for (const auto& [e, type] : kTypes) {
        if (ext == e) return type;
    }
    return "application/octet-stream";
}

bool carriesContentHash(const std::string& name) {
    // A dot, 8 or more hex digits, a dot, then the extension.
    std::size_t end = name.rfind('.');
    if (end == std::string::npos || end == 0) return false;
    std::size_t start = name.rfind('.', end - 1);
    if (start == std::string::npos) return false;
    std::string hash = name.substr(start + 1, end - start - 1);
    return hash.size() >= 8 && std::all_of(hash.begin(), hash.end(), [](unsigned char c) {
               return std::isdigit(c) || (c >= 'a' && c <= 'f');
           });
}

std::optional<fs::path> Site::resolve(const std::string& rawTarget,
                                      const std::string& decodedPath) const {
    // A slash, backslash or NUL spelt in percent form would change which segments the path
    // has after decoding: such a path is never one of the page's.
    std::string raw = lower(rawTarget.substr(0, rawTarget.find('?')));
    for (const char* banned : {"%2f", "%5c", "%00"}) {
        if (raw.find(banned) != std::string::npos) return std::nullopt;
    }
    if (decodedPath.empty() || decodedPath[0] != '/') return std::nullopt;
    std::string rel = decodedPath.substr(1);
    if (rel.empty()) rel = "index.html";
    if (rel.back() == '/') rel += "index.html";
    fs::path p;
    std::stringstream segments(rel);
    std::string seg;
    while (std::getline(segments, seg, '/')) {
        if (seg.empty() || seg == "." || seg == ".." || seg.find('\\') != std::string::npos ||
            seg.find('\0') != std::string::npos) {
            return std::nullopt;
        }
        p /= seg;
    }
    fs::path file = root_ / p;
    if (!regularInside(root_, file)) return std::nullopt;
    return file;
}

bool Site::serve(const httplib::Request& req, httplib::Response& res) const {
    auto file = resolve(req.target, req.path);
    if (!file) return false;
    std::string accepted = req.get_header_value("Accept-Encoding");
    fs::path chosen = *file;
    std::string coding;
    for (const char* c : {"br", "gzip"}) {
        fs::path copy = file->string() + (std::string(c) == "br" ? ".br" : ".gz");
        if (accepts(accepted, c) && regularInside(root_, copy)) {
            chosen = copy;
            coding = c;
            break;
        }
    }
    std::error_code ec;
    auto size = fs::file_size(chosen, ec);
    auto mtime = fs::last_write_time(chosen, ec).time_since_epoch().count();
    if (ec) return false;
    std::ostringstream tag;
    tag << '"' << std::hex << size << '-' << mtime << (coding.empty() ? "" : "-") << coding << '"';
    res.set_header("Vary", "Accept-Encoding");
    res.set_header("ETag", tag.str());
    res.set_header("Cache-Control", carriesContentHash(file->filename().string())
                                        ? "public, max-age=31536000, immutable"
                                        : "no-cache");
    std::string match = req.get_header_value("If-None-Match");
    if (!match.empty() &&
        (match == tag.str() || match == "*" || match.find(tag.str()) != std::string::npos)) {
        res.status = 304;
        return true;
    }
    auto body = readAll(chosen);
    if (!body) return false;
    if (!coding.empty()) res.set_header("Content-Encoding", coding);
    res.status = 200;
    // Given as a provider of known length: the library compresses a plain body itself, and
    // would compress a copy that is compressed already.
    auto bytes = std::make_shared<std::string>(std::move(*body));
    res.set_content_provider(
        bytes->size(), contentTypeOf(*file).c_str(),
        [bytes](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
            sink.write(bytes->data() + offset, length);
            return true;
        });
    return true;
}

}  // namespace server
