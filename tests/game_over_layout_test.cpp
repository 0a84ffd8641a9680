// The game-over panel's parts lie side by side, never over one another: the title, what lost
// the day, the hint, the tutorial pointer, the two buttons, and in the endless mode the score.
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

}  // namespace
