// The stage table as the game reads it from its data: the shipped file gives the rows the game
// has always played, every broken table is refused with its file, row and field, and a session
// plays on its own table.
#include "game/stage_table_reader.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "app/session/session.h"
#include "core/config_error.h"
#include "game/register_game.h"
#include "game/stage.h"
#include "state/game_state.h"

namespace fs = std::filesystem;

namespace {

const std::string kShipped = STUDYROOM_SOURCE_DATA_DIR "/stages.json";

nlohmann::json shipped() {
    std::ifstream in(kShipped);
    return nlohmann::json::parse(in);
}

std::string edited(const std::function<void(nlohmann::json&)>& edit) {
    nlohmann::json j = shipped();
    edit(j);
    return j.dump(2);
}

TEST(StageTableReader, TheShippedTableHasEveryStageOnceInTheGamesOrder) {
    const game::StageTable t = game::readStageTable(kShipped);
    std::string stages;
    for (const game::DifficultyRow& r : t.rows)
        stages += std::to_string(r.stage) + ' ';
    EXPECT_EQ(stages, "1 2 3 4 5 6 7 10 ");
}

TEST(StageTableReader, RowsAreFoundByTheirNumberInAnyOrder) {
    const std::string text = edited([](nlohmann::json& j) {
        auto& rows = j["stages"];
        std::swap(rows[0], rows[7]);
        std::swap(rows[2], rows[5]);
    });
    const game::StageTable t = game::parseStageTable(text, "stages.json");
    const game::StageTable s = game::readStageTable(kShipped);
    for (int n : {1, 3, 6, 10}) {
        SCOPED_TRACE(n);
        ASSERT_NE(game::difficultyRow(t, n), nullptr);
        EXPECT_EQ(game::difficultyRow(t, n)->stage, n);
        EXPECT_EQ(game::difficultyRow(t, n)->familySpawnMax,
                  game::difficultyRow(s, n)->familySpawnMax);
        EXPECT_EQ(game::difficultyRow(t, n)->firstVisit, game::difficultyRow(s, n)->firstVisit);
    }
}

TEST(StageTableReader, EachFaultIsRefusedWithTheFileTheRowAndTheField) {
    struct Case {
        const char* what;
        std::string text;
        std::string says;  // after "stages.json: "
    };
    using J = nlohmann::json;
    auto row = [](int i, const char* key, J value) {
        return edited([=](J& j) { j["stages"][i][key] = value; });
    };
    const std::string known =
        "(known: stage, familySpawnMin, familySpawnMax, doorTimeMin, doorTimeMax, characterNum, "
        "EventProb, eventTime, pushingNum, mosProb, catchMos, firstVisit)";
    const std::string stages = "8 stages: 1 to 7 and the endless mode, 10";
    const Case cases[] = {
        {"not JSON", "{\"stages\": [\n  {\"stage\": 1,}\n]}", "line 2, column"},
        {"a key twice", "{\"stages\": [],\n \"stages\": []}", "the key \"stages\""},
        {"not an object", "[1, 2]", "expected an object, not a list"},
        {"no stages", "{}", "/stages: missing"},
        {"a misspelt list", edited([](J& j) { j["stage"] = j["stages"]; }),
         "/stage: unknown field (known: stages)"},
        {"stages not a list", edited([](J& j) { j["stages"] = J::object(); }),
         "/stages: expected a list, not an object"},
        {"a row not an object", edited([](J& j) { j["stages"][3] = 4; }),
         "/stages/3: expected an object, not a whole number"},
        {"an unknown field", row(2, "doorTimeMaxx", 5),
         "/stages/2/doorTimeMaxx: unknown field " + known},
        {"a missing field", edited([](J& j) { j["stages"][4].erase("catchMos"); }),
         "/stages/4/catchMos: missing"},
        {"text for seconds", row(0, "familySpawnMin", "8"),
         "/stages/0/familySpawnMin: expected a number, not text"},
        {"a fraction of a visitor", row(1, "characterNum", 2.5),
         "/stages/1/characterNum: expected a whole number from 1 to 4, not a number"},
        {"a fifth visitor", row(3, "characterNum", 5),
         "/stages/3/characterNum: expected a whole number from 1 to 4, not 5"},
        {"a door shut at once", row(5, "doorTimeMin", 0),
         "/stages/5/doorTimeMin: expected a number above 0 and at most 60, not 0"},
        {"visits an hour apart", row(6, "familySpawnMax", 3600),
         "/stages/6/familySpawnMax: expected a number above 0 and at most 600, not 3600"},
        {"no odds at all", row(2, "EventProb", 0),
         "/stages/2/EventProb: expected a whole number from 1 to 1000, not 0"},
        {"a negative count", row(7, "pushingNum", -3),
         "/stages/7/pushingNum: expected a whole number from 1 to 1000, not -3"},
        {"a huge count", row(4, "mosProb", J(std::int64_t{1000000000000})),
         "/stages/4/mosProb: expected a whole number from 1 to 1000, not 1000000000000"},
        {"the wait reversed", row(4, "familySpawnMin", 12),
         "/stages/4: familySpawnMin (12) is above familySpawnMax (10)"},
        {"the door reversed", row(6, "doorTimeMax", 2.5),
         "/stages/6: doorTimeMin (4) is above doorTimeMax (2.5)"},
        {"an unknown first visit", row(1, "firstVisit", "stage9"),
         "/stages/1/firstVisit: \"stage9\" is no first visit (known: none, stage2, stage3, "
         "stage4, stage5)"},
        {"no first visit as null", row(0, "firstVisit", nullptr),
         "/stages/0/firstVisit: expected text, not null"},
        {"a stage the game lacks", row(7, "stage", 8),
         "/stages/7/stage: 8 is no stage of the game's " + stages},
        {"a stage beyond them all", row(7, "stage", 11),
         "/stages/7/stage: expected a whole number from 1 to 10, not 11"},
        {"a stage twice", row(3, "stage", 3),
         "/stages/3/stage: stage 3 has a row already, /stages/2"},
        {"a stage left out", edited([](J& j) { j["stages"].erase(3); }),
         "/stages: 7 rows, but the game has " + stages + "; stage 4 has none"},
        {"no rows", edited([](J& j) { j["stages"] = J::array(); }),
         "/stages: 0 rows, but the game has " + stages + "; stage 1 has none"},
        {"a ninth row", edited([](J& j) { j["stages"].push_back(j["stages"][0]); }),
         "/stages/8/stage: stage 1 has a row already, /stages/0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            game::parseStageTable(c.text, "stages.json");
            ADD_FAILURE() << "accepted";
        } catch (const core::ConfigError& e) {
            const std::string said = e.what();
            EXPECT_EQ(said.rfind("stages.json: ", 0), 0u) << said;
            EXPECT_NE(said.find(c.says), std::string::npos) << said;
        }
    }
}

// A session reads the table of its own data folder as it starts: one with a broken table does
// not start, and two sessions in one process each play their own.
class StageTableSession : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "studyroom-stages-XXXXXX").string();
        dir = mkdtemp(pattern.data());
        fs::copy_file(fs::path(STUDYROOM_SOURCE_DATA_DIR) / "game-services.json",
                      dir / "game-services.json");
    }
    void TearDown() override { fs::remove_all(dir); }
    app::SessionOptions options(const std::string& gameData) const {
        app::SessionOptions o;
        o.gameData = gameData;
        o.echoLog = false;
        o.registerTypes = game::registerGame;
        o.recipeLengths = false;
        return o;
    }
    fs::path dir;
};

TEST_F(StageTableSession, ASessionWithAMissingOrBrokenTableDoesNotStart) {
    const std::string file = (dir / "stages.json").string();
    struct Case {
        const char* what;
        const char* text;  // nullptr: no file
        std::string says;
    };
    const Case cases[] = {
        {"no table", nullptr, file + ": cannot open the file"},
        {"a broken table", "{\"stages\": 1}",
         file + ": /stages: expected a list, not a whole number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(file);
        if (c.text) std::ofstream(file) << c.text;
        try {
            app::Session session(options(dir.string()));
            ADD_FAILURE() << "the session started";
        } catch (const core::ConfigError& e) {
            EXPECT_EQ(std::string(e.what()), c.says);
        }
    }
}

TEST_F(StageTableSession, EachSessionPlaysTheTableItWasGiven) {
    auto harder = std::make_shared<game::StageTable>(game::readStageTable(kShipped));
    harder->rows[2].pushingNum = 99;  // stage 3's father
    app::SessionOptions a = options(STUDYROOM_SOURCE_DATA_DIR);
    a.stageTable = harder;
    app::Session changed(a);
    app::Session shipped(options(STUDYROOM_SOURCE_DATA_DIR));
    for (app::Session* s : {&changed, &shipped}) {
        state::session(s->engine()).stageDifficulty = 3;
        s->engine().loadSceneNow("InGame");
        s->frames(2);
    }
    EXPECT_EQ(state::tuning(changed.engine()).pushingNum, 99);
    EXPECT_EQ(state::tuning(shipped.engine()).pushingNum, 10);
    EXPECT_EQ(&game::stageTable(changed.engine()), harder.get());
}

}  // namespace
