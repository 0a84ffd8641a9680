#pragma once

// Pieces of the tests of the headless game as the online service's client: driver scripts, and
// the shared board as the service itself answers it.
#include <gtest/gtest.h>
#include <httplib.h>
#include <unistd.h>

#include <string>

#include <nlohmann/json.hpp>

#include "tests/service_processes.h"

namespace service_processes {

inline const char* const kBoard = "SRm7Lb64ax6vm2EWmU";

// The all-time board as the service itself answers it.
inline nlohmann::json board(const Server& server) {
    httplib::Client c("127.0.0.1", server.port());
    auto res = c.Get(std::string("/v1/leaderboards/") + kBoard + "?span=all&limit=100");
    if (!res || res->status != 200) return nullptr;
    return nlohmann::json::parse(res->body);
}

// The first sign-in of a device asks the name; a later one signs in under the kept name.
// (Nothing waits for the service here: `settle` after it waits for the sign-in and for the seed
// of the next endless day.)
inline std::string signIn(const std::string& name, bool firstTime = true) {
    return "pref set LanguageOption.LanguageCheck int 1\n"
           "load Challenge\nframes 1\nclick Canvas/Services/SignIn\nframes 1\n" +
           (firstTime ? "type \"" + name + "\"\nclick GameServices/NamePrompt/OK\n" : "") +
           "frames 2\nexpect text Canvas/Services/SignIn = \"Signed in: " + name + "\"\n";
}

// An endless day played to its end as the day goes, without a hand on it: every step decided by
// the seed, so its replay plays back and the service can verify it.
inline const char* const kGenuineEndlessDay =
    "set Stage.stageDifficulty 10\nload InGame\n"
    "until GameManager.state = Gameover within 3600\nframes 2\n";

// Each test's own folder for the service's store and the players' data folders, and its scripts.
class GameFolders : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("studyroom-online-" + std::to_string(getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path script(const std::string& name, const std::string& text) {
        return writeScript(dir / (name + ".txt"), text);
    }
    fs::path dir;
};

}  // namespace service_processes
