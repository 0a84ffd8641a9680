// What the end-of-frame save costs a frame on the player's real store: healthy, while another
// program holds the store's write lock, and while every commit is refused.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "core/log.h"
#include "core/prefs.h"
#include "platform/sqlite/sqlite_storage.h"

namespace {

namespace fs = std::filesystem;

struct Folder {
    Folder() {
        std::string pattern = (fs::temp_directory_path() / "studyroom-bench-XXXXXX").string();
        path = mkdtemp(pattern.data());
    }
    ~Folder() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    fs::path path;
};

// A store that refuses every commit, as a full disk does, counting what it is asked.
class Refusing : public core::Storage {
  public:
    std::vector<core::StoredEntry> loadAll(const std::string&) override { return {}; }
    bool commit(const std::string&, const std::vector<core::StoredEntry>&) override {
        ++attempts;
        return false;
    }
    bool inMemory() const override { return false; }
    long attempts = 0;
};

void BM_FrameSaveOnAHealthyStore(benchmark::State& state) {
    Folder dir;
    core::Log log;
    log.setEcho(false);
    auto storage = platform::openSqliteStorage(dir.path.string(), log);
    core::Prefs prefs(*storage, log);
    std::int32_t frame = 0;
    for (auto _ : state) {
        prefs.setInt("frame", ++frame);
        prefs.endOfFrame();
    }
}
BENCHMARK(BM_FrameSaveOnAHealthyStore);

// Another connection holds the write lock for the whole run: a frame must not wait for it.
void BM_FrameSaveWhileAnotherProgramHoldsTheLock(benchmark::State& state) {
    Folder dir;
    core::Log log;
    log.setEcho(false);
    auto storage = platform::openSqliteStorage(dir.path.string(), log);
    sqlite3* other = nullptr;
    sqlite3_open((dir.path / "studyroom.db").c_str(), &other);
    sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    {
        core::Prefs prefs(*storage, log);
        std::int32_t frame = 0;
        for (auto _ : state) {
            prefs.setInt("frame", ++frame);
            prefs.endOfFrame();
        }
        sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    sqlite3_close(other);
}
BENCHMARK(BM_FrameSaveWhileAnotherProgramHoldsTheLock);

// 20,000 keys pending on a store that refuses them: frames between attempts cost nothing.
void BM_FrameWith20000PendingKeysOnARefusingStore(benchmark::State& state) {
    Refusing storage;
    core::Log log;
    log.setEcho(false);
    core::Prefs prefs(storage, log);
    for (int i = 0; i < 20000; ++i)
        prefs.setInt("k" + std::to_string(i), i);
    for (auto _ : state)
        prefs.endOfFrame();
    state.counters["commits_per_1000_frames"] =
        1000.0 * static_cast<double>(storage.attempts) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_FrameWith20000PendingKeysOnARefusingStore);

}  // namespace

BENCHMARK_MAIN();
