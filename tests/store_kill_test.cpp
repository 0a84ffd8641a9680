// The game killed at random moments while it saves on every frame: the store it leaves passes
// SQLite's full check, holds every value saved before the kill, and the game opens it again.
// STUDYROOM_KILL_ROUNDS sets how many kills (a few by default, to keep the suite quick).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <thread>

#include "core/log.h"
#include "core/prefs.h"
#include "platform/sqlite/sqlite_storage.h"
#include "tests/store_files.h"

namespace {

using namespace store_files;

constexpr int kFramesPerScript = 3000;

std::string frameKey(int round, int frame) {
    std::string k = "r";
    k += std::to_string(round);
    k += "f";
    k += std::to_string(frame);
    return k;
}

// Every frame writes a key of its own; the print after it says that its end-of-frame save is
// done.
void writeScript(const fs::path& path, int round) {
    std::ofstream out(path);
    for (int f = 0; f < kFramesPerScript; ++f)
        out << "pref set " << frameKey(round, f) << " int " << f
            << "\nframes 1\nprint Stage.stageDifficulty\n";
}

struct Killed {
    int printed = 0;  // frames whose save had finished before the kill
    bool signalled = false;
};

Killed runAndKill(const fs::path& dataDir, const fs::path& script, int killAfter, int extraUs) {
    int out[2];
    if (pipe(out) != 0) return {};
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], 1);
        close(out[0]);
        close(out[1]);
        const std::string data = dataDir.string(), scriptPath = script.string();
        execl(STUDYROOM_BINARY, STUDYROOM_BINARY, "--headless", "--seed", "3", "--data-dir",
              data.c_str(), "--script", scriptPath.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    Killed k;
    char buf[4096];
    while (k.printed < killAfter) {
        const auto n = read(out[0], buf, sizeof buf);
        if (n <= 0) break;
        for (ssize_t i = 0; i < n; ++i)
            k.printed += buf[i] == '\n';
    }
    std::this_thread::sleep_for(std::chrono::microseconds(extraUs));
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    close(out[0]);
    k.signalled = WIFSIGNALED(status);
    return k;
}

TEST(StoreKillTest, RandomKillsLeaveAWholeStoreWithEverySavedFrame) {
    const char* env = std::getenv("STUDYROOM_KILL_ROUNDS");
    const int rounds = env && *env ? std::atoi(env) : 6;
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    TempDir d;
    const fs::path data = d.path / "data";
    std::vector<int> saved(static_cast<std::size_t>(rounds), 0);
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const fs::path script = d.path / ("round" + std::to_string(round) + ".txt");
        writeScript(script, round);
        const int killAfter = std::uniform_int_distribution<int>(1, kFramesPerScript / 2)(rng);
        const int extraUs = std::uniform_int_distribution<int>(0, 3000)(rng);
        const Killed k = runAndKill(data, script, killAfter, extraUs);
        ASSERT_TRUE(k.signalled) << "the game ended before the kill";
        saved[static_cast<std::size_t>(round)] = k.printed;
        ASSERT_GE(k.printed, killAfter) << "the game stopped printing";

        ASSERT_EQ(integrityCheck(data / "studyroom.db"), "ok");
        core::Log log;
        log.setEcho(false);
        auto storage = platform::openSqliteStorage(data.string(), log);
        ASSERT_EQ(storage->savingOff(), "") << "the game cannot use the store again";
        EXPECT_TRUE(movedAside(data).empty()) << "the killed game's store was taken for broken";
        core::Prefs prefs(*storage, log);
        // This round's frames and every earlier round's: a later run loses none of them.
        for (int r = 0; r <= round; ++r) {
            int missing = 0;
            for (int f = 0; f < saved[static_cast<std::size_t>(r)]; ++f)
                missing += prefs.getInt(frameKey(r, f), -1) != f;
            EXPECT_EQ(missing, 0) << "of round " << r << "'s " << saved[static_cast<std::size_t>(r)]
                                  << " saved frames";
        }
    }
}

}  // namespace
