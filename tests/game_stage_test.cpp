// The per-stage difficulty: which row each stage number writes, and what it leaves alone.
#include <gtest/gtest.h>

#include "game/game_manager.h"
#include "game/stage.h"
#include "systems/father_event.h"
#include "systems/mosquito.h"
#include "tests/class_defaults.h"

namespace {

using game::GameManager;
using game::Stage;

struct Written {
    float spawnMin, spawnMax, doorMin, doorMax;
    int characters, eventProb;
    float eventTime;
    int pushing, mosProb, catchMos;
};

Written written() {
    return {GameManager::familySpawnMin, GameManager::familySpawnMax,
            GameManager::doorTimeMin,    GameManager::doorTimeMax,
            GameManager::characterNum,   GameManager::EventProb,
            GameManager::eventTime,      systems::FatherEvent::pushingNum,
            systems::Mosquito::mosProb,  systems::MosquitoSprite::catchMos};
}

void expectWritten(const Written& e) {
    Written w = written();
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

void clearFlags() {
    GameManager::stage2start = GameManager::stage3start = false;
    GameManager::stage4start = GameManager::stage5start = false;
}

std::string flags() {
    std::string s;
    for (bool f : {GameManager::stage2start, GameManager::stage3start, GameManager::stage4start,
                   GameManager::stage5start})
        s += f ? '1' : '0';
    return s;
}

class StageTable : public ::testing::Test {
  protected:
    void TearDown() override { testing_support::resetAllClassDefaults(); }
    void setting(int stageNumber) {
        Stage::stageDifficulty = stageNumber;
        stage.DifficultySetting();
    }
    Stage stage;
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
        clearFlags();
        setting(c.stage);
        expectWritten(c.row);
        EXPECT_EQ(flags(), c.flags);
    }
}

TEST_F(StageTable, ANumberWithoutARowLeavesEveryParameterAsItWas) {
    setting(6);
    for (int number : {0, 8, 9, 11, -1}) {
        SCOPED_TRACE(number);
        setting(number);
        expectWritten({5, 9, 3, 5, 4, 3, 5, 15, 3, 8});
    }
    // Before any stage was chosen in the process: the class-wide defaults.
    testing_support::resetAllClassDefaults();
    setting(0);
    expectWritten({3, 10, 2, 3, 0, 0, 0, 0, 0, 0});
}

TEST_F(StageTable, FlagsAreOnlyEverSetNeverCleared) {
    GameManager::stage3start = true;
    for (int number : {1, 2, 6, 7, 10, 0})
        setting(number);
    EXPECT_EQ(flags(), "1100");
}

TEST_F(StageTable, TheEndlessModeStartsFromItsOwnRowWhateverTheDayBeforeLeft) {
    setting(5);
    // What an endless day's ramps might have left behind.
    GameManager::familySpawnMax = 7;
    GameManager::EventProb = 2;
    systems::FatherEvent::pushingNum = 40;
    setting(10);
    expectWritten({5, 15, 3, 5, 4, 3, 4, 10, 5, 5});
}

TEST(StageRows, OnlyTheStoryStagesAndTheEndlessModeHaveRows) {
    for (int n = -1; n <= 12; ++n) {
        bool has = (n >= 1 && n <= 7) || n == 10;
        EXPECT_EQ(game::difficultyRow(n) != nullptr, has) << n;
        if (has) {
            EXPECT_EQ(game::difficultyRow(n)->stage, n);
        }
    }
}

}  // namespace
