// The shipped story and tutorial tables, and the start-up check that guards them.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "story/csv_reader.h"
#include "story/scenario.h"
#include "story/story_table.h"
#include "story/tutorial_table.h"

namespace {

using namespace story;

// Binary mode keeps the bytes as stored, so counting newlines gives true line numbers. A file that
// cannot be opened gives an empty string, not an error.
std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

const std::string kData = STUDYROOM_SOURCE_DATA_DIR;

TEST(StoryTable, TheShippedTablesPassTheStartUpCheck) {
    EXPECT_EQ(checkStoryData(kData), std::vector<std::string>{});
}

// Who may speak in each stage: the speakers whose lines move a portrait there.
TEST(StoryTable, EachStageIsSpokenByTheSpeakersItsPortraitsExpect) {
    // Entry i belongs to kStoryStages[i], so the order matters and a new stage needs an entry
    // here, or speakers[i] below reads past the end.
    const std::vector<std::set<std::string_view>> speakers = {
        {kBoy, kMother},
        {kBoy, kMother},
        {kBoy, kSister},
        {kBoy, kFather},
        {kBoy, kMother, kMosquito},
        {kBoy, kMother, kSister, kFather, kDog, kMosquito},
        {kBoy, kMother}};
    std::vector<std::vector<Scenario>> shown(kStoryStages.size());
    for (const auto& r : CSVReader::parse(fileText(kData + "/scenario.csv"))) {
        auto line = Scenario::fromRow(r.row);
        ASSERT_TRUE(line) << "line " << r.line;
        auto s = std::find(kStoryStages.begin(), kStoryStages.end(), line->stage);
        ASSERT_NE(s, kStoryStages.end()) << "line " << r.line;
        auto i = static_cast<std::size_t>(s - kStoryStages.begin());
        // Rows are kept in file order up to the number the stage shows. Later rows of that stage
        // must still parse but are not judged here.
        if (shown[i].size() < static_cast<std::size_t>(kLinesShown[i])) shown[i].push_back(*line);
    }
    for (std::size_t i = 0; i < shown.size(); ++i) {
        std::set<std::string_view> seen;
        for (const Scenario& line : shown[i]) {
            EXPECT_TRUE(speakers[i].count(line.character))
                << line.stage << " line " << line.order << ": " << line.character;
            // The set holds views into the strings in shown, which must not change while seen is
            // in use.
            seen.insert(line.character);
            EXPECT_NE(line.dialogue, line.dialogueEng) << line.stage << " " << line.order;
        }
        // Each speaker seen was found in the expected set above, so equal sizes mean equal sets.
        EXPECT_EQ(seen.size(), speakers[i].size()) << kStoryStages[i] << " leaves someone out";
    }
    // The family story brings its speakers in the chain the portraits follow, each newcomer
    // once the one before has had its turn, with the boy between the mother and the sister
    // (the sister's line hides only the boy).
    std::vector<std::string> order;
    // Collects the speakers other than the boy by first appearance: mother, boy, mother, boy,
    // sister gives mother, sister.
    for (const Scenario& line : shown[5])
        if (line.character != kBoy &&
            std::find(order.begin(), order.end(), line.character) == order.end())
            order.push_back(line.character);
    EXPECT_EQ(order, (std::vector<std::string>{std::string(kMother), std::string(kSister),
                                               std::string(kFather), std::string(kDog),
                                               std::string(kMosquito)}));
    // Starts at 1 because the first line has none before it. Mother, boy, sister passes and so
    // does mother twice running, but mother straight to sister fails: a change to another speaker
    // has to come through the boy.
    for (std::size_t k = 1; k < shown[5].size(); ++k) {
        const std::string& who = shown[5][k].character;
        if (who != kBoy && who != shown[5][k - 1].character) {
            EXPECT_EQ(shown[5][k - 1].character, kBoy) << "S6 line " << shown[5][k].order;
        }
    }
}

std::string validTable() {
    return fileText(kData + "/scenario.csv");
}

TEST(StoryTable, TheCheckNamesTheFileAndLineOfEveryFault) {
    const std::string ok = validTable();
    const std::string header = "stage,order,character,dialogue,dialogueEng\n";
    // Copies the shipped table minus one stage. The comma in the prefix makes it match the whole
    // stage cell, so removing S1 would not also remove an S10.
    auto without = [&](const std::string& stage) {
        std::string out, line;
        std::istringstream in(ok);
        while (std::getline(in, line))
            if (line.rfind(stage + ",", 0) != 0) out += line + "\n";
        return out;
    };
    // The line a row appended to the shipped table stands on.
    const std::string added =
        "line " + std::to_string(std::count(ok.begin(), ok.end(), '\n') + 1) + ": ";
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::string> faults;
    };
    // Most cases add one bad row to the sound table, so the expected faults are the only ones.
    // Faults are listed in the order the check reports them, and one row can give two, one for
    // each bad cell.
    const std::vector<Case> cases = {
        {"empty", "", {"t.csv: empty"}},
        {"only a header", header.substr(0, header.size() - 1), {"t.csv: only a header"}},
        {"a missing column",
         "stage,order,character,dialogue\nS1,1,나,안녕",
         {"t.csv line 1: the header has no column 'dialogueEng'"}},
        {"a short story row",
         ok + "S3,13,여동생\n",
         {added + "a row of S3 without its 'dialogue' cell",
          added + "a row of S3 without its 'dialogueEng' cell"}},
        {"an order that is no whole number",
         ok + "S2,x,나,네,Yes\n",
         {added + "'order' must be a whole number"}},
        {"a line that reads as a number",
         ok + "S2,11,나,1234,\"1,234\"\n",
         {added + "'dialogue' reads as a number", added + "'dialogueEng' reads as a number"}},
        {"an empty speaker", ok + "S2,11,,네,Yes\n", {added + "'character' is empty"}},
        {"a stage short of lines",
         without("S5"),
         {"t.csv: stage S5 has 0 lines; its dialogue shows 15"}},
        {"a runaway line", ok + std::string(5000, 'x') + "\n", {added + "longer than 4000 bytes"}},
    };
    for (const Case& c : cases) {
        auto faults = checkStoryTable(c.text, "t.csv");
        // The counts must match before the loop, which uses one index for both lists. It also
        // catches a fault that sets off others.
        ASSERT_EQ(faults.size(), c.faults.size())
            << c.what << ": " << ::testing::PrintToString(faults);
        for (std::size_t i = 0; i < faults.size(); ++i)
            EXPECT_NE(faults[i].find(c.faults[i]), std::string::npos)
                << c.what << ": " << faults[i];
    }
    // Rows of no story stage, and lines the reader skips, are not faults.
    EXPECT_TRUE(checkStoryTable(ok + "note,,,,\n,S1,x\n\n", "t.csv").empty());
}

TEST(StoryTable, AMissingTableIsOneFaultNamingTheFile) {
    auto faults = checkStoryData("/nonexistent-studyroom-data");
    // One fault for each of the two tables, the scenario first: a missing first table does not
    // stop the check of the second.
    ASSERT_EQ(faults.size(), 2u);
    EXPECT_EQ(faults[0],
              "/nonexistent-studyroom-data/scenario.csv: missing; the story table cannot be read");
    EXPECT_EQ(faults[1], "/nonexistent-studyroom-data/tutorial.csv: missing");
}

TEST(TutorialTable, EveryPageOnceWithBothTexts) {
    const std::string ok = fileText(kData + "/tutorial.csv");
    EXPECT_TRUE(checkTutorialTable(ok, "t.csv").empty());
    struct Case {
        const char* what;
        std::string text;
        const char* fault;
    };
    const Case cases[] = {
        {"a page twice", ok + "sleepText,a,b\n", "the label sleepText appears more than once"},
        {"an unknown label", ok + "napText,a,b\n", "line 11: not one of the nine page labels"},
        {"no English", ok.substr(0, ok.find("sleepText")) + "sleepText,잠\n",
         "line 10: 'textEng' must be a non-empty text"},
        {"a page missing", ok.substr(0, ok.find("sleepText")), "the label sleepText is missing"},
    };
    for (const Case& c : cases) {
        auto faults = checkTutorialTable(c.text, "t.csv");
        // Exactly one fault: a row with a bad text must not also be reported as a missing page.
        ASSERT_EQ(faults.size(), 1u) << c.what << ": " << ::testing::PrintToString(faults);
        EXPECT_NE(faults[0].find(c.fault), std::string::npos) << c.what << ": " << faults[0];
    }
}

}  // namespace
