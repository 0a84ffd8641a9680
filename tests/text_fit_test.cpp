// The rule both front ends set labels by: a text keeps its size while it fits, and shrinks to
// leave a tenth of its box's width free, or to fit its lines into the box's height.
#include "platform/common/text_fit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Every character half the size wide; lines stand 1.2 sizes apart.
class EvenFont : public platform::TextMeasure {
  public:
    int lineWidth(std::string_view line, int size, bool) override {
        return static_cast<int>(line.size()) * size / 2;
    }
    int lineSkip(int size, bool) override { return size * 12 / 10; }
    int wrappedHeight(std::string_view text, int size, bool bold, int wrapW) override {
        return static_cast<int>(platform::wrapLines(text, size, bold, wrapW, *this).size()) *
               lineSkip(size, bold);
    }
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
        int wrappedHeight(std::string_view, int, bool, int) override { return -1; }
    } none;
    EXPECT_EQ(platform::fittedTextSize("abc", 30, true, 5, 5, none), 30);
    EXPECT_EQ(platform::labelTextSize("abc", true, 30, true, 5, 5, none), 30);
}

TEST(TextFit, WrappedLinesBreakBetweenWordsAndInsideOnesTooLong) {
    EvenFont font;  // at size 10 a character is 5 wide: 6 fit in 30
    struct Case {
        const char* text;
        int wrapW;
        std::vector<std::string> want;
    };
    const Case cases[] = {
        {"ab cd ef", 30, {"ab cd", "ef"}},
        {"ab\ncd ef gh", 30, {"ab", "cd ef", "gh"}},
        {"abcdefghij", 30, {"abcdef", "ghij"}},
        {"가나다라", 30, {"가나", "다라"}},  // three bytes a character here: whole characters only
        {"ab cd ef", 0, {"ab cd ef"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(platform::wrapLines(c.text, 10, false, c.wrapW, font), c.want);
    }
}

TEST(TextFit, AWrappingLabelShrinksUntilItsLinesFitTheHeight) {
    EvenFont font;
    // 40 characters at 20 (10 wide each) in a 200 box: lines of 180 hold 18, so three lines
    // of 24 = 72 > 50; smaller sizes hold more per line until two lines fit.
    std::string text(40, 'a');
    int size = platform::labelTextSize(text, true, 20, false, 200, 50, font);
    EXPECT_LT(size, 20);
    EXPECT_LE(font.wrappedHeight(text, size, false, platform::wrapWidth(true, 200)), 50);
    // Not wrapping, the same box only fits the width.
    EXPECT_EQ(platform::labelTextSize(text, false, 20, false, 200, 50, font), 9);
}

}  // namespace
