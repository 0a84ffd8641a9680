#include "state/gpgs_ids.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/config_error.h"

// The build points this at the repository's data folder.
#ifndef STUDYROOM_SOURCE_DATA_DIR
#define STUDYROOM_SOURCE_DATA_DIR "data"
#endif

namespace fs = std::filesystem;
using state::GPGSIds;

namespace {

const std::string kShippedFile = STUDYROOM_SOURCE_DATA_DIR "/game-services.json";

std::vector<const std::string*> allIds(const GPGSIds& ids) {
    return {&ids.achievement_stage1_clear,
            &ids.achievement_stage2_clear,
            &ids.achievement_stage3_clear,
            &ids.achievement_stage4_clear,
            &ids.achievement_stage5_clear,
            &ids.achievement_stage6_clear,
            &ids.achievement_stage7_clear,
            &ids.achievement_drawing,
            &ids.achievement_computer,
            &ids.achievement_pone,
            &ids.achievement_zzz,
            &ids.achievement_studying,
            &ids.achievement_yummy,
            &ids.achievement_pro_starver,
            &ids.achievement_daddy,
            &ids.achievement_fruits,
            &ids.achievement_my_phone_was_stolen,
            &ids.achievement_dog,
            &ids.leaderboard_leaderboard};
}

nlohmann::json shipped() {
    std::ifstream in(kShippedFile);
    return nlohmann::json::parse(in);
}

class GpgsIdsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "studyroom-ids-XXXXXX").string();
        dir = mkdtemp(pattern.data());
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string write(const std::string& text) const {
        const std::string path = (dir / "game-services.json").string();
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    fs::path dir;
};

TEST_F(GpgsIdsTest, ShippedFileGivesNineteenDistinctIdentifiersOfOneLength) {
    const GPGSIds ids = GPGSIds::load(kShippedFile);
    std::set<std::string> distinct;
    for (const auto* id : allIds(ids)) {
        EXPECT_FALSE(id->empty());
        EXPECT_EQ(id->size(), ids.leaderboard_leaderboard.size());
        distinct.insert(*id);
    }
    EXPECT_EQ(distinct.size(), 19u);
    EXPECT_EQ(ids.achievement_dog, shipped()["achievement_dog"].get<std::string>());
}

TEST_F(GpgsIdsTest, StageClearNamesTheStagesAchievement) {
    const GPGSIds ids = GPGSIds::load(kShippedFile);
    EXPECT_EQ(&ids.stageClear(1), &ids.achievement_stage1_clear);
    EXPECT_EQ(&ids.stageClear(4), &ids.achievement_stage4_clear);
    EXPECT_EQ(&ids.stageClear(7), &ids.achievement_stage7_clear);
    EXPECT_THROW(ids.stageClear(0), std::out_of_range);
    EXPECT_THROW(ids.stageClear(8), std::out_of_range);
}

struct BadCase {
    const char* what;
    std::string text;  // empty: no file at all
    std::vector<std::string> mentions;
};

std::string edited(void (*edit)(nlohmann::json&)) {
    nlohmann::json j = shipped();
    edit(j);
    return j.dump(2);
}

TEST_F(GpgsIdsTest, EachFaultNamesTheFileAndTheField) {
    const std::vector<BadCase> cases = {
        {"missing file", "", {"cannot open"}},
        {"invalid JSON",
         "{\n  \"achievement_dog\": \"x\",\n  oops\n}",
         {"line 3, column", "invalid JSON"}},
        {"not an object", "[\"a\", \"b\"]", {"expected an object, not a list"}},
        {"missing name",
         edited([](nlohmann::json& j) { j.erase("achievement_zzz"); }),
         {": /achievement_zzz: missing"}},
        {"number instead of text",
         edited([](nlohmann::json& j) { j["achievement_pone"] = 12; }),
         {": /achievement_pone: expected text, not a whole number"}},
        {"unknown extra name",
         edited([](nlohmann::json& j) { j["achievement_cat"] = j["achievement_dog"]; }),
         {": /achievement_cat: unknown field"}},
        {"misspelt name",
         edited([](nlohmann::json& j) {
             j["achievment_dog"] = j["achievement_dog"];
             j.erase("achievement_dog");
         }),
         {": /achievment_dog: unknown field"}},
        {"empty identifier",
         edited([](nlohmann::json& j) { j["achievement_yummy"] = ""; }),
         {": /achievement_yummy: is empty"}},
        {"one identifier longer",
         edited([](nlohmann::json& j) {
             j["achievement_daddy"] = j["achievement_daddy"].get<std::string>() + "Q";
         }),
         {"\"achievement_daddy\"", "characters"}},
        {"same length, another form",
         edited([](nlohmann::json& j) {
             std::string v = j["achievement_fruits"].get<std::string>();
             v[5] = '-';
             j["achievement_fruits"] = v;
         }),
         {"\"achievement_fruits\"", "form"}},
        {"the odd one out is the first",
         edited([](nlohmann::json& j) { j["achievement_stage1_clear"] = "short"; }),
         {"\"achievement_stage1_clear\" is \"short\""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = c.text.empty() ? (dir / "absent.json").string() : write(c.text);
        try {
            GPGSIds::load(path);
            ADD_FAILURE() << "loaded";
        } catch (const core::ConfigError& e) {
            const std::string message = e.what();
            EXPECT_NE(message.find(path), std::string::npos) << message;
            for (const auto& m : c.mentions)
                EXPECT_NE(message.find(m), std::string::npos) << message;
        }
    }
}

TEST_F(GpgsIdsTest, FailedLoadKeepsTheIdentifiersItHad) {
    GPGSIds ids = GPGSIds::load(kShippedFile);
    const std::string before = ids.achievement_dog;
    const std::string path = write(edited([](nlohmann::json& j) {
        j["achievement_dog"] = "SRm7AcZZZZZZZZZZZZ";
        j["leaderboard_leaderboard"] = 7;
    }));
    EXPECT_THROW(ids = GPGSIds::load(path), core::ConfigError);
    EXPECT_EQ(ids.achievement_dog, before);
}

TEST_F(GpgsIdsTest, AnyFileOfOneFormLoads) {
    nlohmann::json j = shipped();
    int n = 0;
    for (auto& item : j.items())
        item.value() = "grp.room." + std::to_string(10 + n++);
    const GPGSIds ids = GPGSIds::load(write(j.dump()));
    EXPECT_EQ(ids.leaderboard_leaderboard.substr(0, 9), "grp.room.");
}

}  // namespace
