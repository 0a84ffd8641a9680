#pragma once

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "postgres_cluster.h"
#include "server_process.h"

using nlohmann::json;

// The one cluster of this test program, made on first use.
PostgresCluster& sharedCluster();

struct Answer {
    int status = 0;
    json body;
    httplib::Headers headers;
    std::string raw;
};

// A signed-in player as the tests hold one.
struct TestPlayer {
    std::string id, token, name, deviceKey;
};

// Every API test runs on SQLite and on PostgreSQL: the parameter names the store.
class ServiceTest : public ::testing::TestWithParam<std::string> {
  protected:
    void SetUp() override;
    void TearDown() override;

    // The store's arguments for the program: --data DIR or --store URI.
    std::vector<std::string> storeArgs() const;
    // (Re)starts the server with these extra arguments (and --test-clock).
    void startServer(std::vector<std::string> extra = {}, bool quiet = true);

    Answer send(const std::string& method, const std::string& path, const std::string& body = "",
                const std::string& token = "", std::int64_t now = 0,
                httplib::Headers extraHeaders = {});
    Answer post(const std::string& path, const json& body, const std::string& token = "",
                std::int64_t now = 0) {
        return send("POST", path, body.dump(), token, now);
    }
    Answer get(const std::string& path, const std::string& token = "", std::int64_t now = 0) {
        return send("GET", path, "", token, now);
    }
    TestPlayer signUp(const std::string& name);
    Answer score(const TestPlayer& p, const std::string& id, std::int64_t score, std::int64_t now);
    // runs `studyroom-server admin <store> words…`
    int admin(std::vector<std::string> words, std::string& output);

    static std::string deviceKey();
    static const std::string kBoard;

    std::filesystem::path dir_;
    std::string pgUri_;
    ServerProcess server_;
};
