#include "save/keys.h"

#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/log.h"
#include "core/memory_storage.h"
#include "core/prefs.h"

namespace {

class SaveKeysTest : public ::testing::Test {
  protected:
    void SetUp() override { log.setEcho(false); }
    core::Log log;
    core::MemoryStorage storage;
};

TEST_F(SaveKeysTest, StageKeysAreNumberedOneToSeven) {
    for (int n = 1; n <= 7; ++n)
        EXPECT_EQ(save::stageClear(n).name, "Stage" + std::to_string(n) + "Clear");
    EXPECT_THROW(save::stageClear(0), std::out_of_range);
    EXPECT_THROW(save::stageClear(8), std::out_of_range);
}

TEST_F(SaveKeysTest, EveryKeyHasItsOwnNameButTheVolumesShareTheirs) {
    std::map<std::string_view, int> uses;
    for (const auto& k : save::kStageClear)
        ++uses[k.name];
    for (const auto& k : save::kLossCount)
        ++uses[k.name];
    ++uses[save::kLastLoss.name];
    for (const auto& k : {save::kTutorial, save::kHighScore, save::kMeal, save::kNoMeal,
                          save::kWarning, save::kEatFruit, save::kDogVisit, save::kFatherGameOver,
                          save::kClearCount, save::kCheckCall, save::kLanguage})
        ++uses[k.name];
    for (const auto& k : {save::kPhoneTime, save::kComTime, save::kDrawTime, save::kSleepTime,
                          save::kStudyTime, save::kBackVol, save::kBackVolOnSettings,
                          save::kSoundEffectVol, save::kSoundEffectVolOnSettings})
        ++uses[k.name];
    for (const auto& [name, count] : uses)
        EXPECT_EQ(count, name == "backVol" || name == "soundEffectVol" ? 2 : 1) << name;
    EXPECT_EQ(uses.size(), 7u + 7u + 1u + 11u + 7u);
}

TEST_F(SaveKeysTest, AbsentOrMistypedKeysReadAsTheirAbsentValue) {
    storage.commit(
        "prefs",
        {{"Meal", std::string("3")}, {"phoneTime", std::int32_t{5}}, {"Stage1Clear", 1.0f}});
    core::Prefs prefs(storage, log);
    EXPECT_EQ(save::read(prefs, save::kMeal), 0);
    EXPECT_EQ(save::read(prefs, save::kPhoneTime), 0.0f);
    EXPECT_EQ(save::read(prefs, save::stageClear(1)), "");
    EXPECT_EQ(save::read(prefs, save::kNoMeal), 0);
    EXPECT_EQ(save::read(prefs, save::stageClear(2)), "");
}

TEST_F(SaveKeysTest, VolumesAreFullOnTheSettingsScreenAndSilentElsewhereUntilWritten) {
    core::Prefs prefs(storage, log);
    EXPECT_EQ(save::read(prefs, save::kBackVolOnSettings), 1.0f);
    EXPECT_EQ(save::read(prefs, save::kBackVol), 0.0f);
    EXPECT_EQ(save::read(prefs, save::kSoundEffectVolOnSettings), 1.0f);
    EXPECT_EQ(save::read(prefs, save::kSoundEffectVol), 0.0f);
    save::write(prefs, save::kBackVolOnSettings, 0.4f);
    EXPECT_EQ(save::read(prefs, save::kBackVol), 0.4f);
    EXPECT_EQ(save::read(prefs, save::kSoundEffectVol), 0.0f);
}

TEST_F(SaveKeysTest, IncrementReadsAddsOneAndStores) {
    {
        core::Prefs prefs(storage, log);
        EXPECT_EQ(save::increment(prefs, save::kMeal), 1);
        save::write(prefs, save::kWarning, 24);
        EXPECT_EQ(save::increment(prefs, save::kWarning), 25);
        save::write(prefs, save::kDogVisit, std::numeric_limits<std::int32_t>::max());
        EXPECT_EQ(save::increment(prefs, save::kDogVisit), std::numeric_limits<std::int32_t>::max())
            << "a count never wraps to a negative number";
        prefs.flush();
    }
    core::Prefs prefs(storage, log);
    EXPECT_EQ(save::read(prefs, save::kMeal), 1);
    EXPECT_EQ(save::read(prefs, save::kWarning), 25);
}

TEST_F(SaveKeysTest, AddToAccumulatesStintLengths) {
    core::Prefs prefs(storage, log);
    EXPECT_EQ(save::addTo(prefs, save::kPhoneTime, 225.0f), 225.0f);
    EXPECT_EQ(save::addTo(prefs, save::kPhoneTime, 75.0f), 300.0f);
    EXPECT_EQ(prefs.getFloat("phoneTime"), 300.0f);
}

TEST_F(SaveKeysTest, OnlyTheExactClearValueCounts) {
    core::Prefs prefs(storage, log);
    save::write(prefs, save::stageClear(1), "clear");
    save::write(prefs, save::stageClear(2), save::kClearValue);
    EXPECT_NE(save::read(prefs, save::stageClear(1)), save::kClearValue);
    EXPECT_EQ(save::read(prefs, save::stageClear(2)), "Clear");
}

}  // namespace
