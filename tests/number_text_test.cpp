/*
 * Checks that core's number and text conversions agree with a default C++ stream in both
 * directions. Doubles are printed at six significant digits by shortNumber and at seventeen by
 * exactNumber, and each text is compared with a freshly streamed one. parseDecimal must then turn
 * exactNumber's text back into the same double, and accept or refuse a table of texts exactly as a
 * stream does that has to use up its whole input.
 */
#include "core/number_text.h"

#include <cfloat>
#include <cmath>
#include <limits>
#include <sstream>

#include <gtest/gtest.h>

namespace {

// The texts were made by a default stream before; messages and stored values must not change.
TEST(NumberText, PrintsAsAStreamDid) {
    // At six digits 123456789 prints as 1.23457e+08 and 99.999999 rounds up to 100.
    const double values[] = {0.0,   -0.0,    0.5,     1.0 / 3, 20000, 1e6,       123456789.0, 1e-7,
                             -2.25, DBL_MAX, DBL_MIN, 62.5,    100.0, 99.999999, INFINITY,    NAN};
    for (double v : values) {
        std::ostringstream six;
        six << v;
        EXPECT_EQ(core::shortNumber(v), six.str()) << v;
        std::ostringstream all;
        all.precision(17);
        all << v;
        EXPECT_EQ(core::exactNumber(v), all.str()) << v;
    }
}

TEST(NumberText, ExactNumberReadsBackTheSameDouble) {
    for (double v : {0.1, 1.0 / 3, 62.123456789012345, DBL_MAX, -DBL_MIN, 5e-324}) {
        const auto back = core::parseDecimal(core::exactNumber(v));
        ASSERT_TRUE(back) << v;
        EXPECT_EQ(*back, v);
    }
}

TEST(NumberText, ReadsOnlyAPlainDecimal) {
    struct Case {
        const char* text;
        bool read;
        double value;
    };
    const Case cases[] = {
        {"62.5", true, 62.5}, {"-1.5e3", true, -1500}, {"  7", true, 7},  {"+3", true, 3},
        {"1e-400", true, 0},  {"", false, 0},          {"   ", false, 0}, {"12abc", false, 0},
        {"7 ", false, 0},     {"0x10", false, 0},      {"inf", false, 0}, {"nan", false, 0},
        {"1e400", false, 0},  {"-1e400", false, 0},    {"1,5", false, 0}, {"--1", false, 0},
        {".", false, 0},      {"1.5.2", false, 0},
    };
    for (const Case& c : cases) {
        const auto got = core::parseDecimal(c.text);
        ASSERT_EQ(got.has_value(), c.read) << '"' << c.text << '"';
        if (c.read) {
            EXPECT_EQ(*got, c.value) << c.text;
        }
        // What a stream made of the same text, for every case.
        std::istringstream in(c.text);
        double d = 0;
        // eof tells whether the number ran to the end of the text: "7 " yields 7 but leaves the
        // space, so it counts as not read.
        const bool streamRead = (in >> d) && in.eof() && !std::isnan(d);
        EXPECT_EQ(streamRead, c.read) << '"' << c.text << '"';
    }
}

}  // namespace
