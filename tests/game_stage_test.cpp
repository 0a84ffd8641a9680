// The per-stage difficulty of the shipped table: which row each stage number writes, and what
// it leaves alone.
#include <gtest/gtest.h>

#include "game/stage.h"
#include "game/stage_table_reader.h"

namespace {

game::StageTable shippedTable() {
    return game::readStageTable(STUDYROOM_SOURCE_DATA_DIR "/stages.json");
}

struct Written {
    float spawnMin, spawnMax, doorMin, doorMax;
    int characters, eventProb;
    float eventTime;
    int pushing, mosProb, catchMos;
};

Written written(const state::Tuning& t) {
    return {t.familySpawnMin, t.familySpawnMax, t.doorTimeMin, t.doorTimeMax, t.characterNum,
            t.EventProb,      t.eventTime,      t.pushingNum,  t.mosProb,     t.catchMos};
}

void expectWritten(const state::Tuning& t, const Written& e) {
    Written w = written(t);
    EXPECT_FLOAT_EQ(w.spawnMin, e.spawnMin);
    EXPECT_FLOAT_EQ(w.spawnMax, e.spawnMax);
    EXPECT_FLOAT_EQ(w.doorMin, e.doorMin);
    EXPECT_FLOAT_EQ(w.doorMax, e.doorMax);
    EXPECT_EQ(w.characters, e.characters);
    EXPECT_EQ(w.eventProb, e.eventProb);
    EXPECT_FLOAT_EQ(w.eventTime, e.eventTime);
    EXPECT_EQ(w.pushing, e.pushing);
    EXPECT_EQ(w.mosProb, e.mosProb);
    EXPECT_EQ(w.catchMos, e.catchMos);
}

void clearFlags(state::SessionState& session) {
    session.stage2start = session.stage3start = false;
    session.stage4start = session.stage5start = false;
}

std::string flags(const state::SessionState& session) {
    std::string s;
    for (bool f :
         {session.stage2start, session.stage3start, session.stage4start, session.stage5start})
        s += f ? '1' : '0';
    return s;
}

// One session's tuning and flags, as the stage writes them when a day starts.
class StageTable : public ::testing::Test {
  protected:
    void setting(int stageNumber) {
        session.stageDifficulty = stageNumber;
        game::applyDifficulty(table, stageNumber, tuning, session);
    }
    void expectWritten(const Written& e) { ::expectWritten(tuning, e); }
    const game::StageTable table = shippedTable();
    state::Tuning tuning;
    state::SessionState session;
};

TEST_F(StageTable, EachStageWritesItsRowAndItsFirstVisitFlag) {
    struct Case {
        int stage;
        Written row;
        const char* flags;
    };
    const Case cases[] = {
        {1, {8, 15, 2, 3, 1, 1, 3, 10, 1, 10}, "0000"},
        {2, {8, 15, 2, 5, 1, 5, 3, 10, 1, 10}, "1000"},
        {3, {7, 13, 3, 5, 3, 5, 3, 10, 1, 10}, "0100"},
        {4, {7, 12, 3, 5, 4, 5, 3, 10, 1, 10}, "0010"},
        {5, {7, 10, 3, 5, 4, 3, 4, 10, 5, 5}, "0001"},
        {6, {5, 9, 3, 5, 4, 3, 5, 15, 3, 8}, "0000"},
        {7, {5, 7, 4, 5, 4, 2, 3, 20, 2, 15}, "0000"},
        {10, {5, 15, 3, 5, 4, 3, 4, 10, 5, 5}, "0000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stage);
        clearFlags(session);
        setting(c.stage);
        expectWritten(c.row);
        EXPECT_EQ(flags(session), c.flags);
    }
}

TEST_F(StageTable, ANumberWithoutARowLeavesEveryParameterAsItWas) {
    setting(6);
    for (int number : {0, 8, 9, 11, -1}) {
        SCOPED_TRACE(number);
        setting(number);
        expectWritten({5, 9, 3, 5, 4, 3, 5, 15, 3, 8});
    }
    // Before any stage was chosen in the session: the tuning's defaults.
    tuning = state::Tuning{};
    setting(0);
    expectWritten({3, 10, 2, 3, 0, 0, 0, 0, 0, 0});
}

TEST_F(StageTable, FlagsAreOnlyEverSetNeverCleared) {
    session.stage3start = true;
    for (int number : {1, 2, 6, 7, 10, 0})
        setting(number);
    EXPECT_EQ(flags(session), "1100");
}

TEST_F(StageTable, TheEndlessModeStartsFromItsOwnRowWhateverTheDayBeforeLeft) {
    setting(5);
    // What an endless day's ramps might have left behind.
    tuning.familySpawnMax = 7;
    tuning.EventProb = 2;
    tuning.pushingNum = 40;
    setting(10);
    expectWritten({5, 15, 3, 5, 4, 3, 4, 10, 5, 5});
}

TEST(StageRows, OnlyTheStoryStagesAndTheEndlessModeHaveRows) {
    const game::StageTable table = shippedTable();
    for (int n = -1; n <= 12; ++n) {
        bool has = (n >= 1 && n <= 7) || n == 10;
        EXPECT_EQ(game::difficultyRow(table, n) != nullptr, has) << n;
        if (has) {
            EXPECT_EQ(game::difficultyRow(table, n)->stage, n);
        }
    }
}

}  // namespace
