// The phone page's files as studyroom-server serves them beside the API.
#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>
#include <fstream>

#include "server_process.h"

namespace fs = std::filesystem;

namespace {

// Makes missing parent folders and replaces a file that exists. The temporary stream closes at the
// end of the statement, so the text is on disk before the next request.
void write(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

// Gives each test its own server over a small site folder. The files are written before the server
// starts, and the folder is removed only after it has stopped.
class SiteTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char templ[] = "/tmp/studyroom-site-XXXXXX";
        ASSERT_NE(mkdtemp(templ), nullptr);
        dir_ = templ;
        fs::path site = dir_ / "site";
        write(site / "index.html", "<!doctype html>page");
        write(site / "page.3fa2b1c9.js", "plain js");
        // The .br and .gz files hold marker text, not compressed data, so the body alone shows
        // which file was served.
        write(site / "page.3fa2b1c9.js.br", "BROTLI-BYTES");
        write(site / "page.3fa2b1c9.js.gz", "GZIP-BYTES");
        write(site / "studyroom_page.wasm", "WASM");
        // There is no .br beside this one, so a client that takes both encodings must get gzip.
        write(site / "studyroom_page.wasm.gz", "WASM-GZ");
        write(site / "fonts" / "NanumGothic.woff2", "FONT");
        write(site / "manifest.webmanifest", "{}");
        write(site / "sw.js", "worker");
        // Lies one level above the site's root, where "../secret.txt" would reach it; leak.txt
        // leads to the same file through a link inside the site.
        write(dir_ / "secret.txt", "outside");
        fs::create_symlink(dir_ / "secret.txt", site / "leak.txt");
        // Last, because start returns true only once the server has printed its port, and the
        // tests may send requests from then on.
        ASSERT_TRUE(server_.start({"--data", (dir_ / "data").string(), "--site", site.string()}));
    }
    void TearDown() override {
        server_.stop();
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    httplib::Result fetch(const std::string& path, httplib::Headers h = {}) {
        httplib::Client c("127.0.0.1", server_.port());
        // Bytes as they travel: the client must not undo the encoding.
        c.set_decompress(false);
        return c.Get(path, h);
    }
    fs::path dir_;
    ServerProcess server_;
};

}  // namespace

TEST_F(SiteTest, EncodingsTypesAndCaching) {
    // 31536000 seconds is 365 days of 86400 seconds.
    const std::string immutable = "public, max-age=31536000, immutable";
    // An empty accept sends no Accept-Encoding, and an empty encoding expects no Content-Encoding,
    // since a missing header reads as "". Brotli wins over gzip even when listed last, but
    // "br;q=0, gzip" refuses it and must get the .gz file. Only the page.3fa2b1c9.js rows expect
    // the long-lived caching; the others expect no-cache, so a browser has to ask again before it
    // reuses them.
    struct Case {
        std::string path, accept;
        std::string body, encoding, type, cache;
    } cases[] = {
        {"/page.3fa2b1c9.js", "gzip, deflate, br", "BROTLI-BYTES", "br",
         "text/javascript; charset=utf-8", immutable},
        {"/page.3fa2b1c9.js", "gzip", "GZIP-BYTES", "gzip", "text/javascript; charset=utf-8",
         immutable},
        {"/page.3fa2b1c9.js", "br;q=0, gzip", "GZIP-BYTES", "gzip",
         "text/javascript; charset=utf-8", immutable},
        {"/page.3fa2b1c9.js", "", "plain js", "", "text/javascript; charset=utf-8", immutable},
        {"/studyroom_page.wasm", "br, gzip", "WASM-GZ", "gzip", "application/wasm", "no-cache"},
        {"/", "br", "<!doctype html>page", "", "text/html; charset=utf-8", "no-cache"},
        {"/index.html", "", "<!doctype html>page", "", "text/html; charset=utf-8", "no-cache"},
        {"/fonts/NanumGothic.woff2", "", "FONT", "", "font/woff2", "no-cache"},
        {"/manifest.webmanifest", "", "{}", "", "application/manifest+json", "no-cache"},
        {"/sw.js", "", "worker", "", "text/javascript; charset=utf-8", "no-cache"},
    };
    for (const Case& c : cases) {
        httplib::Headers h;
        if (!c.accept.empty()) h.emplace("Accept-Encoding", c.accept);
        auto r = fetch(c.path, h);
        // Ends the test when there is no answer, as the lines below dereference r.
        ASSERT_TRUE(r) << c.path;
        EXPECT_EQ(r->status, 200) << c.path;
        EXPECT_EQ(r->body, c.body) << c.path << " " << c.accept;
        EXPECT_EQ(r->get_header_value("Content-Encoding"), c.encoding) << c.path << " " << c.accept;
        EXPECT_EQ(r->get_header_value("Content-Type"), c.type) << c.path;
        EXPECT_EQ(r->get_header_value("Cache-Control"), c.cache) << c.path;
        // Expected also for files without an encoded copy, so a shared cache keeps answers to
        // different Accept-Encoding values apart.
        EXPECT_EQ(r->get_header_value("Vary"), "Accept-Encoding") << c.path;
    }
}

// A matching tag saves sending the body again; a tag from another version must bring the full
// answer.
TEST_F(SiteTest, RevalidationAnswers304ForTheSameVersionOnly) {
    auto first = fetch("/index.html");
    ASSERT_TRUE(first);
    std::string tag = first->get_header_value("ETag");
    ASSERT_FALSE(tag.empty());
    auto same = fetch("/index.html", {{"If-None-Match", tag}});
    EXPECT_EQ(same->status, 304);
    EXPECT_TRUE(same->body.empty());
    // Each encoding is its own version.
    auto br = fetch("/page.3fa2b1c9.js", {{"Accept-Encoding", "br"}, {"If-None-Match", tag}});
    EXPECT_EQ(br->status, 200);
    // A new page replaces the old tag.
    write(dir_ / "site" / "index.html", "<!doctype html>a new version of the page");
    auto changed = fetch("/index.html", {{"If-None-Match", tag}});
    EXPECT_EQ(changed->status, 200);
    EXPECT_NE(changed->get_header_value("ETag"), tag);
}

TEST_F(SiteTest, NothingOutsideTheFolderIsServed) {
    // Tries parent steps written plainly and with %2e, %2f and %5c for '.', '/' and '\', then a
    // link out of the folder, an encoded NUL, a directory, a missing file and a doubled slash.
    // From /fonts it takes two steps up to reach secret.txt. "/./index.html" names a file that
    // exists, yet its dot segment is refused as well.
    for (const char* path :
         {"/../secret.txt", "/fonts/../../secret.txt", "/%2e%2e/secret.txt", "/..%2fsecret.txt",
          "/fonts%2f..%2f..%2fsecret.txt", "/leak.txt", "/fonts/..%5c..%5csecret.txt",
          "/index.html%00.js", "/fonts", "/missing.js", "//etc/passwd", "/./index.html"}) {
        auto r = fetch(path);
        ASSERT_TRUE(r) << path;
        EXPECT_EQ(r->status, 404) << path;
        // "outside" is the text of secret.txt, so this catches its content in the body whatever
        // the status says.
        EXPECT_EQ(r->body.find("outside"), std::string::npos) << path;
    }
    // A HEAD is answered as its GET, without the body.
    httplib::Client c("127.0.0.1", server_.port());
    // Asks for gzip so that the encoding header can be compared with what the GET for this file
    // gives.
    auto head = c.Head("/studyroom_page.wasm", {{"Accept-Encoding", "gzip"}});
    ASSERT_TRUE(head);
    EXPECT_EQ(head->status, 200);
    EXPECT_EQ(head->get_header_value("Content-Encoding"), "gzip");
    EXPECT_TRUE(head->body.empty());
    // The API's own paths are never files.
    EXPECT_EQ(fetch("/v1/index.html")->status, 404);
}
