// The story player and the tutorial on small tables of our own: what the shipped table never
// does (a speaker nobody knows, a stage that runs out of lines), and taps that come too fast.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "game/register_game.h"
#include "save/keys.h"
#include "state/game_state.h"
#include "story/dialogue.h"
#include "story/tutorial.h"
#include "tests/engine_fixture.h"

namespace {

// Boy and TBM start active while the other portraits and TB start inactive, so a test can tell
// which of them a line of the story switched on or off.
const char* const kCanvasScene = R"({ "objects": [
  { "name": "Canvas", "components": [ { "type": "dialogue",
      "juingong": "Canvas/Boy", "mother": "Canvas/Mother", "sister": "Canvas/Sister",
      "father": "Canvas/Father", "dog": "Canvas/Dog", "TBM": "Canvas/TBM", "TB": "Canvas/TB",
      "characterText": "Canvas/Text" } ],
    "children": [
      { "name": "Boy" }, { "name": "Mother", "active": false }, { "name": "Sister", "active": false },
      { "name": "Father", "active": false }, { "name": "Dog", "active": false },
      { "name": "TBM" }, { "name": "TB", "active": false },
      { "name": "Text", "label": { "text": "start" } } ] } ] })";

// Where a story or the tutorial may lead: empty scenes, enough to see which one loads.
void writeDestinations(testing_support::EngineFixture& fx) {
    for (const char* name : {"InGame", "Tutorial", "StageSelect"})
        fx.writeScene(name, R"({ "objects": [] })");
}

// Loads a scene with a dialogue player fed by the given table. A test sets SceneNum after
// construction and before the first touch, and that number picks the rows: 3 plays those marked
// S3.
struct Story : testing_support::EngineFixture {
    explicit Story(const std::string& table) : EngineFixture(game::registerGame) {
        // The table and every scene are written before Canvas loads, so that the player finds its
        // rows and has somewhere to go when the story ends.
        writeFile("scenario.csv", table);
        writeScene("Canvas", kCanvasScene);
        writeDestinations(*this);
        engine->loadSceneNow("Canvas");
        step();
        // Points into the loaded scene, so it must be looked up again after another scene is
        // loaded.
        player = engine->findFirst<story::dialogue>();
    }
    ~Story() {}
    // One click and then one frame, so that each touch falls in a frame of its own and its
    // effects, a change of scene included, can be checked right after.
    void touch() {
        player->buttonclick();
        step();
    }
    // Reads the object's own flag and takes for granted that the path exists in the current scene,
    // so call it only while the canvas is loaded.
    bool shown(const char* path) { return engine->findPath(path)->activeSelf(); }
    std::string text() { return engine->findPath("Canvas/Text")->label()->text; }
    story::dialogue* player = nullptr;
};

const std::string kHeader = "stage,order,character,dialogue,dialogueEng\n";

TEST(StoryDialogue, AStrangerSpeaksInTheOthersBubbleAndMovesNoPortrait) {
    Story s(kHeader + "S3,1,여동생,오빠!,Hey!\nS3,2,할머니,얘들아,Kids\nS3,3,나,네,Yes\n");
    state::session(*s.engine).SceneNum = 3;
    s.touch();
    EXPECT_TRUE(s.shown("Canvas/Sister"));
    EXPECT_FALSE(s.shown("Canvas/Boy"));
    // The grandmother is no one the portraits know: only the bubble changes hands.
    s.player->TB->setActive(false);
    // Both bubbles now stand opposite to what the next line needs, so the checks below pass only
    // if the stranger's line itself turns TB on and TBM off.
    s.player->TBM->setActive(true);
    s.touch();
    EXPECT_EQ(s.text(), "얘들아");
    EXPECT_TRUE(s.shown("Canvas/TB"));
    EXPECT_FALSE(s.shown("Canvas/TBM"));
    // Sister is left over from the first line: an unknown speaker neither hides the last portrait
    // nor brings Boy back.
    EXPECT_TRUE(s.shown("Canvas/Sister"));
    EXPECT_FALSE(s.shown("Canvas/Boy"));
    s.touch();
    EXPECT_TRUE(s.shown("Canvas/Boy"));
    EXPECT_FALSE(s.shown("Canvas/Sister"));
    EXPECT_TRUE(s.shown("Canvas/TBM"));
}

TEST(StoryDialogue, ExtraRowsAreNeverShownAndOtherStagesAreIgnored) {
    // The rows of other stages come first, so a player that ignored the stage column would show
    // "stray" on the first touch.
    std::string table = kHeader + "S9,1,나,stray,stray\nX,1,나,x,x\n";
    // Twelve rows are two more than a story shows, which sets the limit of ten lines apart from
    // the end of the table.
    for (int i = 1; i <= 12; ++i)
        table += "S7," + std::to_string(i) + ",엄마,줄" + std::to_string(i) + ",line" +
                 std::to_string(i) + "\n";
    Story s(table);
    state::session(*s.engine).SceneNum = 7;
    for (int i = 0; i < 10; ++i)
        s.touch();
    EXPECT_EQ(s.text(), "줄10");
    EXPECT_EQ(s.engine->sceneName(), "Canvas");
    // With the tutorial marked as done, the story leads to InGame; the tests that leave this key
    // unwritten end in Tutorial. It has to be written before the touch that leaves.
    save::write(s.prefs, save::kTutorial, 1);
    s.touch();  // the eleventh touch leaves, lines 11 and 12 unread
    EXPECT_EQ(s.engine->sceneName(), "InGame");
}

TEST(StoryDialogue, AStoryThatRunsDryLeavesInsteadOfShowingNothing) {
    Story s(kHeader + "S2,1,나,하나,One\nS2,2,엄마,둘,Two\n");
    state::session(*s.engine).SceneNum = 2;
    // The two touches use up both S2 rows, and the player stays on the last one until it is
    // touched again.
    s.touch();
    s.touch();
    EXPECT_EQ(s.text(), "둘");
    EXPECT_EQ(s.engine->sceneName(), "Canvas");
    s.touch();  // eight lines short: the story ends here, into the tutorial of a new player
    EXPECT_EQ(s.engine->sceneName(), "Tutorial");
    EXPECT_NE(s.log.has("ran out of lines"), false);
}

TEST(StoryDialogue, AMissingTableIsLoggedAndTheStoryStillLeads) {
    Story s("");
    // The constructor has already written an empty scenario.csv and loaded a player, so the file
    // is removed and a second scene loaded to get a player that starts without any table.
    std::filesystem::remove(s.dataDir + "/scenario.csv");
    s.writeScene("Again", kCanvasScene);
    s.engine->loadSceneNow("Again");
    s.step();
    // The old pointer belonged to the Canvas scene that was just replaced.
    s.player = s.engine->findFirst<story::dialogue>();
    state::session(*s.engine).SceneNum = 1;
    // With no rows at all, the very first touch already ends the story.
    s.touch();
    EXPECT_EQ(s.engine->sceneName(), "Tutorial");
    EXPECT_NE(s.log.has("'scenario' has no rows"), false);
}

TEST(StoryTutorial, ATapInTheFrameOfTheLastOneStillStartsTheDay) {
    testing_support::EngineFixture fx(game::registerGame);
    writeDestinations(fx);
    // Nine pages, P0 to P8, each wired to one field of the component.
    fx.writeScene("T", R"({ "objects": [ { "name": "Canvas", "components": [ { "type": "Tutorial",
        "time": "Canvas/P0", "hunger": "Canvas/P1", "stress": "Canvas/P2", "study": "Canvas/P3",
        "yes": "Canvas/P4", "phone": "Canvas/P5", "game": "Canvas/P6", "doodle": "Canvas/P7",
        "sleep": "Canvas/P8" } ], "children": [ { "name": "P0" }, { "name": "P1" }, { "name": "P2" },
        { "name": "P3" }, { "name": "P4" }, { "name": "P5" }, { "name": "P6" }, { "name": "P7" },
        { "name": "P8" } ] } ] })");
    fx.engine->loadSceneNow("T");
    fx.step();
    auto* t = fx.engine->findFirst<story::Tutorial>();
    // Nine clicks, one for each page, with no frame between them; cnt must read 0 afterwards.
    for (int i = 0; i < 9; ++i)
        t->buttonclick();
    EXPECT_EQ(t->cnt, 0);
    t->buttonclick();
    t->buttonclick();  // a double tap on the last page
    // The first frame to run after all eleven clicks, so both taps on the last page are handled
    // before the scene can change.
    fx.step();
    EXPECT_EQ(fx.engine->sceneName(), "InGame");
    // This is the same key that makes a finished story lead to InGame.
    EXPECT_EQ(save::read(fx.prefs, save::kTutorial), 1);
}

}  // namespace
