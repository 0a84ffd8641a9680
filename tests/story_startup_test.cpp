// A broken story table stops the game before its first scene, with a message naming the file
// and the line; a sound one lets it start.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/driver/program.h"
#include "game/register_game.h"
#include "story/tutorial_table.h"

namespace {

namespace fs = std::filesystem;

struct Outcome {
    int status = 0;
    std::string err;
};

// Runs the whole program in-process, headless and for two frames, so a sound table comes back by
// itself with its exit status. Standard output is collected and dropped.
Outcome start(const std::string& gameData) {
    app::Options o;
    o.headless = true;
    o.frames = 2;
    o.scene = "Main";
    app::ProgramSetup setup;
    setup.gameData = gameData;
    setup.registerTypes = game::registerGame;
    setup.checkGameData = story::checkStoryData;
    std::ostringstream out, err;
    // Braces evaluate their items left to right, so runProgram has finished writing to err before
    // err.str() copies it.
    Outcome r{app::runProgram(o, setup, out, err), err.str()};
    return r;
}

TEST(StoryStartUp, ABrokenTableIsAClearMessageNotAStart) {
    // The process id keeps two test runs on one machine out of each other's folder.
    const fs::path data =
        fs::temp_directory_path() / ("studyroom-startup-" + std::to_string(::getpid()));
    fs::create_directories(data);
    // The tutorial table stays whole, so scenario.csv is the one thing wrong in this folder.
    fs::copy_file(fs::path(STUDYROOM_SOURCE_DATA_DIR) / "tutorial.csv", data / "tutorial.csv",
                  fs::copy_options::overwrite_existing);
    std::ifstream shipped(fs::path(STUDYROOM_SOURCE_DATA_DIR) / "scenario.csv");
    std::string header, firstRow;
    std::getline(shipped, header);
    std::getline(shipped, firstRow);
    std::ostringstream rest;
    rest << shipped.rdbuf();
    const std::string file = (data / "scenario.csv").string();

    struct Case {
        const char* what;
        const char* text;  // nullptr: no file at all
        std::string says;
    };
    const std::string brokenRow = header + "\n" + firstRow + "\nS1,2,나\n" + rest.str();
    const Case cases[] = {
        {"missing", nullptr, file + ": missing"},
        {"empty", "", file + ": empty"},
        {"a row without its lines", brokenRow.c_str(),
         file + " line 3: a row of S1 without its 'dialogue' cell"},
    };
    for (const Case& c : cases) {
        fs::remove(file);
        // A null text leaves the file absent. The temporary stream closes at the end of the
        // statement, so the text is on disk before start() reads it.
        if (c.text) std::ofstream(file, std::ios::binary) << c.text;
        Outcome r = start(data.string());
        EXPECT_EQ(r.status, 1) << c.what;
        EXPECT_NE(r.err.find("cannot start, the game's data is broken"), std::string::npos)
            << c.what << ": " << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << c.what << ": " << r.err;
    }
    fs::remove_all(data);

    // The same start on the shipped folder must succeed, which ties the failures above to the
    // tables.
    Outcome ok = start(STUDYROOM_SOURCE_DATA_DIR);
    EXPECT_EQ(ok.status, 0) << ok.err;
}

}  // namespace
