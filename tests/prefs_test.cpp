#include "core/prefs.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/log.h"
#include "core/memory_storage.h"

namespace {

// Counts what reaches the storage, and can be told to refuse commits.
class CountingStorage : public core::Storage {
  public:
    std::vector<core::StoredEntry> loadAll(const std::string& table) override {
        ++loads;
        return inner.loadAll(table);
    }
    bool commit(const std::string& table, const std::vector<core::StoredEntry>& entries) override {
        ++attempts;
        if (refuse) return false;
        commits.push_back(entries.size());
        return inner.commit(table, entries);
    }
    bool inMemory() const override { return true; }

    core::MemoryStorage inner;
    int loads = 0;
    int attempts = 0;                  // commits asked for, refused or not
    std::vector<std::size_t> commits;  // entries per successful commit
    bool refuse = false;
};

class PrefsTest : public ::testing::Test {
  protected:
    void SetUp() override { log.setEcho(false); }
    core::Log log;
    core::MemoryStorage storage;
};

TEST_F(PrefsTest, WhatOneInstanceFlushedTheNextOneReads) {
    {
        core::Prefs prefs(storage, log);
        prefs.setInt("Meal", 34);
        prefs.setFloat("phoneTime", 225.5f);
        prefs.setString("Stage1Clear", "Clear");
        prefs.setInt("negative", -7);
        prefs.setString("empty", "");
        EXPECT_TRUE(prefs.flush());
    }
    core::Prefs again(storage, log);
    EXPECT_EQ(again.getInt("Meal"), 34);
    EXPECT_EQ(again.getFloat("phoneTime"), 225.5f);
    EXPECT_EQ(again.getString("Stage1Clear"), "Clear");
    EXPECT_EQ(again.getInt("negative", 5), -7);
    EXPECT_TRUE(again.has("empty"));
    EXPECT_EQ(again.getString("empty", "default"), "");
    EXPECT_FALSE(again.dirty());
}

TEST_F(PrefsTest, DestructionSavesWhatWasNotFlushed) {
    {
        core::Prefs prefs(storage, log);
        prefs.setInt("Tutorial", 1);
    }
    core::Prefs again(storage, log);
    EXPECT_EQ(again.getInt("Tutorial"), 1);
}

struct DefaultCase {
    const char* what;
    std::optional<core::StoredValue> stored;
    std::int32_t intRead;
    float floatRead;
    std::string stringRead;
};

TEST_F(PrefsTest, DefaultsWhenAbsentOrOfAnotherType) {
    // Each row reads with getInt(k, 9), getFloat(k, 0.5f), getString(k, "def").
    const std::vector<DefaultCase> cases = {
        {"absent", std::nullopt, 9, 0.5f, "def"},
        {"int", core::StoredValue(std::int32_t{3}), 3, 0.5f, "def"},
        {"zero int is a value", core::StoredValue(std::int32_t{0}), 0, 0.5f, "def"},
        {"real", core::StoredValue(2.25f), 9, 2.25f, "def"},
        {"text", core::StoredValue(std::string("7")), 9, 0.5f, "7"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        core::MemoryStorage s;
        if (c.stored) s.commit("prefs", {{"k", *c.stored}});
        core::Prefs prefs(s, log);
        EXPECT_EQ(prefs.getInt("k", 9), c.intRead);
        EXPECT_EQ(prefs.getFloat("k", 0.5f), c.floatRead);
        EXPECT_EQ(prefs.getString("k", "def"), c.stringRead);
        EXPECT_EQ(prefs.has("k"), c.stored.has_value());
        EXPECT_EQ(prefs.get("k"), c.stored);
    }
}

TEST_F(PrefsTest, DefaultsWithoutArgumentsAreZeroAndEmpty) {
    core::Prefs prefs(storage, log);
    EXPECT_EQ(prefs.getInt("nothing"), 0);
    EXPECT_EQ(prefs.getFloat("nothing"), 0.0f);
    EXPECT_EQ(prefs.getString("nothing"), "");
}

TEST_F(PrefsTest, WritingAnotherTypeReplacesTheType) {
    core::Prefs prefs(storage, log);
    prefs.setInt("k", 4);
    prefs.setString("k", "four");
    EXPECT_EQ(prefs.getInt("k", -1), -1);
    EXPECT_EQ(prefs.get("k"), core::StoredValue(std::string("four")));
}

TEST_F(PrefsTest, OneCommitPerFlushHoldingEveryChangedKey) {
    CountingStorage s;
    core::Prefs prefs(s, log);
    prefs.setInt("a", 1);
    prefs.setFloat("b", 0.5f);
    prefs.setString("c", "x");
    prefs.setInt("a", 2);  // the same key twice in a frame is one entry
    EXPECT_TRUE(prefs.dirty());
    EXPECT_TRUE(prefs.flush());
    EXPECT_EQ(s.commits, std::vector<std::size_t>{3});
    EXPECT_FALSE(prefs.dirty());

    EXPECT_TRUE(prefs.flush());  // nothing changed: no transaction
    prefs.setFloat("b", 0.5f);   // the value it already has
    EXPECT_FALSE(prefs.dirty());
    EXPECT_TRUE(prefs.flush());
    EXPECT_EQ(s.commits.size(), 1u);

    prefs.setFloat("b", 0.75f);
    EXPECT_TRUE(prefs.flush());
    EXPECT_EQ(s.commits, (std::vector<std::size_t>{3, 1}));
    EXPECT_EQ(s.inner.loadAll("prefs").size(), 3u);
}

TEST_F(PrefsTest, ReadsNeverReachTheStorage) {
    CountingStorage s;
    s.inner.commit("prefs", {{"Meal", std::int32_t{2}}});
    core::Prefs prefs(s, log);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(prefs.getInt("Meal"), 2);
        EXPECT_EQ(prefs.getString("absent"), "");
        EXPECT_FALSE(prefs.has("absent"));
    }
    EXPECT_EQ(s.loads, 1);
    EXPECT_TRUE(s.commits.empty());
}

TEST_F(PrefsTest, FailedFlushKeepsKeysAndRetries) {
    CountingStorage s;
    core::Prefs prefs(s, log);
    s.refuse = true;
    prefs.setInt("Meal", 1);
    EXPECT_FALSE(prefs.flush());
    EXPECT_TRUE(prefs.dirty());
    EXPECT_TRUE(log.has("prefs: could not save"));
    const auto linesAfterFirst = log.lines().size();
    prefs.setInt("noMeal", 1);
    EXPECT_FALSE(prefs.flush());
    EXPECT_EQ(log.lines().size(), linesAfterFirst) << "a lasting failure is logged once";
    EXPECT_EQ(prefs.getInt("Meal"), 1) << "the in-memory copy keeps the write";

    s.refuse = false;
    EXPECT_TRUE(prefs.flush());
    EXPECT_EQ(s.commits, std::vector<std::size_t>{2});
    EXPECT_FALSE(prefs.dirty());
    core::Prefs again(s.inner, log);
    EXPECT_EQ(again.getInt("Meal"), 1);
    EXPECT_EQ(again.getInt("noMeal"), 1);
}

// A store that keeps refusing is asked again after longer and longer gaps, not on every frame,
// and still saves within the longest gap once it accepts again.
TEST_F(PrefsTest, FramesBackOffWhileTheStoreRefuses) {
    CountingStorage s;
    s.refuse = true;
    {
        core::Prefs prefs(s, log);
        double now = 0;
        prefs.setClock([&now] { return now; });
        auto frame = [&] {
            now += 1.0 / 60;
            prefs.endOfFrame();
        };
        for (int f = 0; f < 6000; ++f) {  // 100 seconds
            prefs.setInt("frame", f);
            frame();
        }
        EXPECT_GT(s.attempts, 20) << "it gave up";
        EXPECT_LT(s.attempts, 60) << "it asked on nearly every frame";

        s.refuse = false;
        for (int f = 0; prefs.dirty() && f <= 60 * core::Prefs::kLongestRetry + 1; ++f)
            frame();
        EXPECT_FALSE(prefs.dirty());

        // A success starts over: a new failure is tried again after the first gap, not after
        // the longest.
        s.refuse = true;
        prefs.setInt("Meal", 1);
        frame();
        const int before = s.attempts;
        for (int f = 0; f < 60 * core::Prefs::kFirstRetry + 1; ++f)
            frame();
        EXPECT_EQ(s.attempts, before + 1);
    }
    EXPECT_TRUE(log.has("prefs: the game closed with 1 changed keys not saved"));
    EXPECT_TRUE(log.has(": Meal"));
}

}  // namespace
