// The rule both front ends set labels by: a text keeps its size while it fits, and shrinks to
// leave a tenth of its box's width free, or to fit its lines into the box's height.
#include "platform/common/text_fit.h"

#include <gtest/gtest.h>

namespace {

// Every character half the size wide; lines stand 1.2 sizes apart.
class EvenFont : public platform::TextMeasure {
  public:
    int lineWidth(std::string_view line, int size, bool) override {
        return static_cast<int>(line.size()) * size / 2;
    }
    int lineSkip(int size, bool) override { return size * 12 / 10; }
};

TEST(TextFit, ShrinksOnlyWhatDoesNotFit) {
    struct Case {
        const char* text;
        int size, boxW, boxH, want;
    };
    const Case cases[] = {
        {"abcd", 20, 100, 30, 20},        // 40 wide in a 90 room
        {"abcdefghij", 40, 100, 50, 18},  // 200 wide: set at 90/200 of 40
        {"abcd", 40, 0, 0, 40},           // no box
        {"ab\nab\nab", 20, 200, 36, 10},  // three lines of 24 in 36
        {"abcd", 40, 200, 10, 40},        // one line may stand taller than its box
        {"", 30, 10, 10, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EvenFont font;
        EXPECT_EQ(platform::fittedTextSize(c.text, c.size, false, c.boxW, c.boxH, font), c.want);
    }
}

TEST(TextFit, AFontThatCannotMeasureLeavesTheSize) {
    class NoFont : public platform::TextMeasure {
        int lineWidth(std::string_view, int, bool) override { return -1; }
        int lineSkip(int, bool) override { return 0; }
    } none;
    EXPECT_EQ(platform::fittedTextSize("abc", 30, true, 5, 5, none), 30);
}

}  // namespace
