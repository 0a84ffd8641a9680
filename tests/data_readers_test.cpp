// The game's data files and the player's store as a hostile machine hands them over: FIFOs in
// their place, tables far too big, broken quotes, byte-order marks, duplicate keys. The start
// never hangs, and every refusal names the file and the line.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "core/config_error.h"
#include "state/gpgs_ids.h"
#include "story/story_table.h"
#include "story/tutorial_table.h"
#include "tests/program_run.h"
#include "tests/store_files.h"

namespace {

using namespace store_files;

const std::string kData = STUDYROOM_SOURCE_DATA_DIR;

// A copy of the shipped game data to spoil one file of.
fs::path copyOfGameData(const fs::path& where) {
    const fs::path data = where / "gamedata";
    fs::copy(kData, data, fs::copy_options::recursive);
    return data;
}

std::string joinedFaults(const std::vector<std::string>& faults) {
    std::string out;
    for (const auto& f : faults)
        out += f + "\n";
    return out;
}

// A FIFO in place of a data file or of the store: the start says which file and goes on or
// stops, within the bound, never waiting for a writer that does not come.
TEST(DataReaders, AFifoInPlaceOfAFileNeverHangsTheStart) {
    struct Case {
        const char* file;
        bool inSaveFolder;
        int status;  // 0: the game plays on, unsaved; 1: it refuses to start
        const char* message;
    };
    const Case cases[] = {
        {"scenario.csv", false, 1, "scenario.csv: not a regular file (a FIFO)"},
        {"tutorial.csv", false, 1, "tutorial.csv: not a regular file (a FIFO)"},
        {"game-services.json", false, 1, "game-services.json: not a regular file (a FIFO)"},
        {"stages.json", false, 1, "stages.json: not a regular file (a FIFO)"},
        {"studyroom.db", true, 0, "studyroom.db is a FIFO, not a store"},
        {"studyroom.db-wal", true, 0, "studyroom.db-wal is a FIFO, not a journal of the store"},
        {"studyroom.log", true, 0, "studyroom.log is a FIFO, not a log file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        TempDir d;
        const fs::path game = copyOfGameData(d.path);
        const fs::path save = d.path / "save";
        fs::create_directories(save);
        const fs::path fifo = (c.inSaveFolder ? save : game) / c.file;
        fs::remove(fifo);
        ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
        const auto r =
            program_run::run({"--headless", "--frames", "3", "--data-dir", save.string()},
                             {{"STUDYROOM_GAME_DATA", game.string()}}, std::chrono::seconds(30));
        EXPECT_FALSE(r.killed) << "the start hung";
        EXPECT_EQ(r.status, c.status) << r.output;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
        EXPECT_TRUE(fs::is_fifo(fifo)) << "the FIFO is left as it is";
    }
}

// A 64 MB table is refused by its size, before a byte of it is read or split.
TEST(DataReaders, AHugeTableIsRefusedByItsSize) {
    for (const char* file : {"scenario.csv", "tutorial.csv"}) {
        SCOPED_TRACE(file);
        TempDir d;
        const fs::path game = copyOfGameData(d.path);
        fs::resize_file(game / file, 64u << 20);
        const auto faults = story::checkStoryData(game.string());
        ASSERT_EQ(faults.size(), 1u) << joinedFaults(faults);
        EXPECT_NE(faults[0].find((game / file).string() + ": larger than"), std::string::npos)
            << faults[0];
    }
    // The same for a text already in hand: 16 MB of line breaks is one fault, not 16 million.
    const auto faults = story::checkStoryTable(std::string(16u << 20, '\n'), "big.csv");
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_NE(faults[0].find("big.csv: 16777216 bytes, larger than"), std::string::npos)
        << faults[0];
}

// Every fault of a table's text is named by file and line.
TEST(DataReaders, TableFaultsNameTheFileAndTheLine) {
    const std::string story = readFile(fs::path(kData) / "scenario.csv");
    const std::string tutorial = readFile(fs::path(kData) / "tutorial.csv");
    // The shipped story table with its line N (1 is the header) replaced by LINE.
    auto storyWith = [&](int n, const std::string& line) {
        std::vector<std::string> lines;
        std::string::size_type at = 0, next;
        while ((next = story.find('\n', at)) != std::string::npos) {
            lines.push_back(story.substr(at, next - at));
            at = next + 1;
        }
        lines[static_cast<std::size_t>(n - 1)] = line;
        std::string out;
        for (const auto& l : lines)
            out += l + "\n";
        return out;
    };
    ASSERT_EQ(story.substr(0, 5), "stage");
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::string> faults;  // each found in the fault of the same place
        bool tutorialTable = false;
    };
    const std::vector<Case> cases = {
        {"an unclosed quote",
         storyWith(5, "S1,4,엄마,\"닫히지 않은 따옴표,No quote"),
         {"t.csv line 5: a quote is not closed on this line"}},
        {"a line break inside a quoted cell",
         storyWith(5, "S1,4,엄마,\"첫 줄\n둘째 줄\",\"Two lines\""),
         {"t.csv line 5: a quote is not closed", "t.csv line 6: a quote is not closed"}},
        {"a line of commas in place of a row",
         storyWith(5, ",,,,"),
         {"t.csv line 13: stage S1 has 11 lines; its dialogue shows 12 (the reader skips line 5"}},
        {"a byte-order mark before the header is accepted", "\xEF\xBB\xBF" + story, {}},
        {"a long line of the tutorial",
         tutorial + std::string(4001, 'x') + "\n",
         {"t.csv line 11: longer than 4000 bytes"},
         true},
        {"a byte-order mark on the tutorial is accepted", "\xEF\xBB\xBF" + tutorial, {}, true},
        {"a page twice names the line of both",
         tutorial + "sleepText,잠,Sleep\n",
         {"t.csv line 11: the label sleepText appears more than once (first on line 10)"},
         true},
    };
    for (const Case& c : cases) {
        const auto faults = c.tutorialTable ? story::checkTutorialTable(c.text, "t.csv")
                                            : story::checkStoryTable(c.text, "t.csv");
        ASSERT_EQ(faults.size(), c.faults.size()) << c.what << ":\n" << joinedFaults(faults);
        for (std::size_t i = 0; i < faults.size(); ++i)
            EXPECT_NE(faults[i].find(c.faults[i]), std::string::npos)
                << c.what << ": " << faults[i];
    }
}

// The services file: a key twice, or one identifier for two achievements, is refused with the
// lines, and the identifiers the game had stay.
TEST(DataReaders, TheServicesFileRefusesDuplicatesWithTheirLines) {
    const std::string shipped = readFile(fs::path(kData) / "game-services.json");
    state::GPGSIds ids = state::GPGSIds::load(kData + "/game-services.json");
    const std::string dog = ids.achievement_dog;
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string s = shipped;
        const auto at = s.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return s.replace(at, from.size(), to);
    };
    const std::string stage1 = "\"achievement_stage1_clear\": \"SRm7Acm0xVQzJXtw3X\"";
    const std::string stage2 = "\"achievement_stage2_clear\": \"SRm7AcVBOsrT5mH3Da\"";
    struct Case {
        const char* what;
        std::string text;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"a key twice", replaced(stage2, stage2 + ",\n  " + stage2),
         "line 4, column 3: the key \"achievement_stage2_clear\" appears twice in one object "
         "(first on line 3)"},
        {"a key twice, written with an escape",
         replaced(stage2, stage2 + ",\n  \"achievement_stage2\\u005fclear\": \"x\""),
         "line 4, column 3: the key \"achievement_stage2_clear\" appears twice in one object "
         "(first on line 3)"},
        {"a number beyond any real", replaced("\"SRm7AcVBOsrT5mH3Da\"", "1e999"),
         "line 3, column 31: invalid JSON: number overflow parsing '1e999'"},
        {"two achievements with one identifier",
         replaced(stage2, "\"achievement_stage2_clear\": \"SRm7Acm0xVQzJXtw3X\""),
         "line 3: \"achievement_stage2_clear\" has the identifier of "
         "\"achievement_stage1_clear\" (line 2); each needs its own"},
    };
    ASSERT_NE(shipped.find(stage1), std::string::npos);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir d;
        const fs::path file = d.path / "game-services.json";
        writeFile(file, c.text);
        try {
            ids = state::GPGSIds::load(file.string());
            ADD_FAILURE() << "accepted";
        } catch (const core::ConfigError& e) {
            EXPECT_EQ(std::string(e.what()), file.string() + ": " + c.message);
        }
        EXPECT_EQ(ids.achievement_dog, dog);
    }
}

}  // namespace
