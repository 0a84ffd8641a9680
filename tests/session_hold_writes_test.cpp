// A session whose writes are held (the page, until its first picture is out) writes nothing
// at the end of its frames, and loses nothing: what waited is written at the first frame after
// the hold ends.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/log.h"
#include "core/memory_storage.h"
#include "core/prefs.h"
#include "tests/game_session.h"

namespace {

// A store in memory that counts its commits.
class CountingStorage : public core::MemoryStorage {
  public:
    explicit CountingStorage(int& commits) : commits_(commits) {}
    bool commit(const std::string& table, const std::vector<core::StoredEntry>& entries) override {
        ++commits_;
        return MemoryStorage::commit(table, entries);
    }

  private:
    int& commits_;
};

TEST(SessionHoldWrites, NothingIsWrittenWhileHeldAndAllOfItAfter) {
    int commits = 0;
    CountingStorage* store = nullptr;
    app::SessionOptions o = testing_support::gameSessionOptions();
    o.saveDir = "memory";
    o.openStore = [&commits, &store](const std::string&, core::Log&) {
        auto made = std::make_unique<CountingStorage>(commits);
        store = made.get();
        return made;
    };
    app::Session session(o);
    session.holdWrites(true);
    session.engine().loadSceneNow("Main");
    session.prefs().setInt("HoldWritesProbe", 7);
    session.frames(30);
    EXPECT_EQ(commits, 0);
    EXPECT_TRUE(session.prefs().dirty());

    session.holdWrites(false);
    session.step();
    EXPECT_GT(commits, 0);
    EXPECT_FALSE(session.prefs().dirty());
    // Read back from the store itself, as the next visit would.
    core::Log log;
    core::Prefs again(*store, log);
    EXPECT_EQ(again.getInt("HoldWritesProbe", 0), 7);
}

}  // namespace
