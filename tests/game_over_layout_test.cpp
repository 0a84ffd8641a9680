// The game-over panel's parts lie side by side, never over one another: the title, what lost
// the day, the hint, the tutorial pointer, the two buttons, and in the endless mode the score,
// whose own lines lie inside its panel.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/game_day_fixture.h"

namespace {

bool overlap(const core::Rect& a, const core::Rect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

TEST(GameOverLayout, NoPartOfThePanelCoversAnother) {
    for (int stage : {1, 10}) {
        game_testing::Day day(stage);
        day.frame();
        day.gm().setGameover();
        day.frames(2);
        std::vector<std::string> parts = {"Canvas/GameOver/Title", "Canvas/GameOver/Cause",
                                          "Canvas/GameOver/Hint",  "Canvas/GameOver/Tutorial",
                                          "Canvas/GameOver/Retry", "Canvas/GameOver/Leave"};
        if (stage == 10) parts.push_back("Canvas/Score/Panel");
        for (std::size_t i = 0; i < parts.size(); ++i)
            for (std::size_t j = i + 1; j < parts.size(); ++j)
                EXPECT_FALSE(overlap(day.at(parts[i]).screenRect(), day.at(parts[j]).screenRect()))
                    << "stage " << stage << ": " << parts[i] << " and " << parts[j];
        EXPECT_TRUE(day.shown("Canvas/GameOver/Title"));
        EXPECT_EQ(day.shown("Canvas/Score"), stage == 10);
    }
}

// The score panel's lines, down to the note on the shared board, lie inside it and apart.
TEST(GameOverLayout, TheScorePanelHoldsItsLinesApart) {
    game_testing::Day day(10);
    day.frame();
    day.gm().setGameover();
    day.frames(2);
    const core::Rect panel = day.at("Canvas/Score/Panel").screenRect();
    const std::vector<std::string> lines = {"Canvas/Score/BestCaption", "Canvas/Score/High",
                                            "Canvas/Score/NewBest", "Canvas/Score/Shared"};
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const core::Rect r = day.at(lines[i]).screenRect();
        EXPECT_TRUE(r.x >= panel.x && r.y >= panel.y && r.x + r.w <= panel.x + panel.w &&
                    r.y + r.h <= panel.y + panel.h)
            << lines[i];
        for (std::size_t j = i + 1; j < lines.size(); ++j)
            EXPECT_FALSE(overlap(r, day.at(lines[j]).screenRect()))
                << lines[i] << " and " << lines[j];
    }
}

}  // namespace
