#include "rules/player_name.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "rules/graphemes.h"
#include "rules/nfc.h"
#include "rules/utf8.h"

namespace {

using rules::NameFault;

struct NameCase {
    const char* what;
    std::string input;
    NameFault fault;
    std::string name;  // what is kept (for TooLong: the cut form)
};

std::string repeat(std::string_view s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

const std::string kFamily = "\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466";
const std::string kKoreaFlag = "\U0001F1F0\U0001F1F7";
const std::string kScotland =
    "\U0001F3F4\U000E0067\U000E0062\U000E0073\U000E0063\U000E0074\U000E007F";
const std::string kThumbDark = "\U0001F44D\U0001F3FF";
const std::string kEDecomposed = "e\u0301";
const std::string kEComposed = "\u00E9";
// 한 as conjoining jamo, and the old-Korean jamo sequence ᄀᆞ that has no syllable.
const std::string kHanJamo = "\u1112\u1161\u11AB";
const std::string kOldJamo = "\u1100\u119E";

const NameCase kCases[] = {
    {"plain", "Minsu", NameFault::None, "Minsu"},
    {"Korean", "김민수", NameFault::None, "김민수"},
    {"inner space kept", "Kim Minsu", NameFault::None, "Kim Minsu"},
    {"spaces trimmed", "  Minsu  ", NameFault::None, "Minsu"},
    {"ideographic spaces trimmed", "\u3000민수\u3000", NameFault::None, "민수"},
    {"every white space trimmed", "\u00A0\u2003\u202F\u205F\u1680Min\u2009", NameFault::None,
     "Min"},
    {"empty", "", NameFault::Blank, ""},
    {"only spaces", "     ", NameFault::Blank, ""},
    {"only ideographic spaces", "\u3000\u3000", NameFault::Blank, ""},
    {"only a no-break space and a line separator", "\u00A0\u2028", NameFault::Blank, ""},
    {"tab inside", "Min\tsu", NameFault::BadCharacter, ""},
    {"trailing tab is white space", "Minsu\t", NameFault::None, "Minsu"},
    {"line feed inside", "Min\nsu", NameFault::BadCharacter, ""},
    {"escape", "Min\x1bsu", NameFault::BadCharacter, ""},
    {"delete", "Min\x7fsu", NameFault::BadCharacter, ""},
    {"C1 control", "Min\u0085su", NameFault::BadCharacter, ""},
    {"right-to-left override", "\u202Eusnim", NameFault::BadCharacter, ""},
    {"zero-width space", "Min\u200Bsu", NameFault::BadCharacter, ""},
    {"byte-order mark", "\uFEFFMinsu", NameFault::BadCharacter, ""},
    {"soft hyphen", "Min\u00ADsu", NameFault::BadCharacter, ""},
    {"line separator inside", "Min\u2028su", NameFault::BadCharacter, ""},
    {"joiner between letters", "Min\u200Dsu", NameFault::BadCharacter, ""},
    {"joiner at the end of an emoji", "\U0001F468\u200D", NameFault::BadCharacter, ""},
    {"tags without a flag", "a\U000E0067\U000E007F", NameFault::BadCharacter, ""},
    {"stray continuation byte", "Min\x80su", NameFault::BadEncoding, ""},
    {"cut sequence", "Min\xEA\xB0", NameFault::BadEncoding, ""},
    {"overlong slash", "\xC0\xAF", NameFault::BadEncoding, ""},
    {"encoded surrogate", "\xED\xA0\x80", NameFault::BadEncoding, ""},
    {"past U+10FFFF", "\xF4\x90\x80\x80", NameFault::BadEncoding, ""},
    {"decomposed e becomes composed", "Ren" + kEDecomposed, NameFault::None, "Ren" + kEComposed},
    {"composed e stays", "Ren" + kEComposed, NameFault::None, "Ren" + kEComposed},
    {"marks put in canonical order", "a\u0323\u0302", NameFault::None, "\u1EAD"},
    {"jamo become a syllable", kHanJamo, NameFault::None, "한"},
    {"16 letters", repeat("a", 16), NameFault::None, repeat("a", 16)},
    {"17 letters", repeat("a", 17), NameFault::TooLong, repeat("a", 16)},
    {"16 syllables", repeat("가", 16), NameFault::None, repeat("가", 16)},
    {"17 syllables", repeat("가", 17), NameFault::TooLong, repeat("가", 16)},
    {"16 decomposed letters count as 16", repeat(kEDecomposed, 16), NameFault::None,
     repeat(kEComposed, 16)},
    {"16 families", repeat(kFamily, 16), NameFault::None, repeat(kFamily, 16)},
    {"17th family cut whole", repeat(kFamily, 17), NameFault::TooLong, repeat(kFamily, 16)},
    {"15 letters and a family", repeat("a", 15) + kFamily, NameFault::None,
     repeat("a", 15) + kFamily},
    {"16 letters and a family", repeat("a", 16) + kFamily, NameFault::TooLong, repeat("a", 16)},
    {"16 flags", repeat(kKoreaFlag, 16), NameFault::None, repeat(kKoreaFlag, 16)},
    {"16 flags and a half", repeat(kKoreaFlag, 16) + "\U0001F1F0", NameFault::TooLong,
     repeat(kKoreaFlag, 16)},
    {"a region's flag", "Ian" + kScotland, NameFault::None, "Ian" + kScotland},
    {"skin tones", repeat(kThumbDark, 16), NameFault::None, repeat(kThumbDark, 16)},
    {"old jamo sequences", repeat(kOldJamo, 16), NameFault::None, repeat(kOldJamo, 16)},
    {"17 old jamo sequences", repeat(kOldJamo, 17), NameFault::TooLong, repeat(kOldJamo, 16)},
    {"cut leaves no trailing space", repeat("a", 15) + " bc", NameFault::TooLong, repeat("a", 15)},
    {"trimmed spaces do not count", "   " + repeat("a", 16) + "\u3000", NameFault::None,
     repeat("a", 16)},
    {"a megabyte", repeat("a", 1 << 20), NameFault::TooLong, ""},
    {"a system account's long name with a tab",
     "Administrator of\tthe family computer in the living room", NameFault::BadCharacter, ""},
};

TEST(PlayerName, EachCase) {
    for (const NameCase& c : kCases) {
        SCOPED_TRACE(c.what);
        const rules::NameCheck check = rules::checkPlayerName(c.input);
        EXPECT_EQ(check.fault, c.fault);
        EXPECT_EQ(check.ok, c.fault == NameFault::None);
        if (c.fault == NameFault::None || c.fault == NameFault::TooLong) {
            EXPECT_EQ(check.name, c.name);
        }
        if (check.ok) {
            EXPECT_TRUE(check.errorKorean.empty());
            EXPECT_TRUE(check.errorEnglish.empty());
            // A kept name passes again unchanged.
            EXPECT_EQ(rules::checkPlayerName(check.name).name, check.name);
        } else {
            EXPECT_FALSE(check.errorKorean.empty());
            EXPECT_FALSE(check.errorEnglish.empty());
            EXPECT_NE(check.errorKorean, check.errorEnglish);
        }
    }
}

TEST(PlayerName, EveryFaultHasItsOwnMessage) {
    const std::string blank = rules::checkPlayerName("\u3000").errorEnglish;
    const std::string bad = rules::checkPlayerName("a\tb").errorEnglish;
    const std::string tooLong = rules::checkPlayerName(repeat("a", 17)).errorEnglish;
    EXPECT_NE(blank, bad);
    EXPECT_NE(blank, tooLong);
    EXPECT_NE(bad, tooLong);
    EXPECT_NE(rules::checkPlayerName("\u3000").errorKorean,
              rules::checkPlayerName("a\tb").errorKorean);
}

TEST(PlayerName, CharactersAsAPlayerCountsThem) {
    EXPECT_EQ(rules::countCharacters(kFamily), 1u);
    EXPECT_EQ(rules::countCharacters(kKoreaFlag + kKoreaFlag + "\U0001F1F0"), 3u);
    EXPECT_EQ(rules::countCharacters("김" + kEDecomposed + "\r\n"), 3u);
    EXPECT_EQ(rules::countCharacters(""), 0u);
    EXPECT_EQ(rules::countCharacters("\xFF"), 0u);
}

// The Unicode Character Database's own test files, from the package the tables are made from.
std::vector<char32_t> hexCodes(const std::string& field) {
    std::vector<char32_t> out;
    std::istringstream in(field);
    std::string hex;
    while (in >> hex)
        out.push_back(static_cast<char32_t>(std::stoul(hex, nullptr, 16)));
    return out;
}

TEST(PlayerName, GraphemeBreaksMatchTheUnicodeTestFile) {
    std::ifstream in("/usr/share/unicode/auxiliary/GraphemeBreakTest.txt");
    if (!in) GTEST_SKIP() << "the unicode-data package is not installed";
    std::string line;
    int cases = 0;
    while (std::getline(in, line)) {
        line = line.substr(0, line.find('#'));
        if (line.find_first_not_of(" \t") == std::string::npos) continue;
        std::vector<char32_t> text;
        std::vector<std::size_t> expected;
        std::istringstream words(line);
        std::string w;
        while (words >> w) {
            if (w == "\xC3\xB7") {  // ÷
                expected.push_back(text.size());
            } else if (w != "\xC3\x97") {  // ×
                text.push_back(static_cast<char32_t>(std::stoul(w, nullptr, 16)));
            }
        }
        // The file marks the breaks before the first and after the last character too.
        expected.pop_back();
        EXPECT_EQ(rules::graphemeStarts(text), expected) << line;
        ++cases;
    }
    EXPECT_GT(cases, 500);
}

TEST(PlayerName, NfcMatchesTheUnicodeTestFile) {
    const char* path = "/usr/share/unicode/NormalizationTest.txt.bz2";
    if (!std::ifstream(path)) GTEST_SKIP() << "the unicode-data package is not installed";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(
        popen("bzcat /usr/share/unicode/NormalizationTest.txt.bz2", "r"), pclose);
    ASSERT_TRUE(pipe);
    std::string all;
    char buf[65536];
    std::size_t n;
    while ((n = fread(buf, 1, sizeof buf, pipe.get())) > 0)
        all.append(buf, n);
    std::istringstream in(all);
    std::string line;
    int cases = 0, failures = 0;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#' || line[0] == '@') continue;
        std::vector<std::string> fields;
        std::istringstream cols(line);
        std::string f;
        while (std::getline(cols, f, ';'))
            fields.push_back(f);
        ASSERT_GE(fields.size(), 5u) << line;
        // NFC(c1) = NFC(c2) = NFC(c3) = c2, and NFC(c4) = NFC(c5) = c4.
        const auto c2 = hexCodes(fields[1]), c4 = hexCodes(fields[3]);
        for (int i : {0, 1, 2})
            if (rules::toNfc(hexCodes(fields[i])) != c2 && ++failures < 10) ADD_FAILURE() << line;
        for (int i : {3, 4})
            if (rules::toNfc(hexCodes(fields[i])) != c4 && ++failures < 10) ADD_FAILURE() << line;
        ++cases;
    }
    EXPECT_EQ(failures, 0);
    EXPECT_GT(cases, 10000);
}

TEST(PlayerName, Utf8RoundTrip) {
    const std::string text = "a\u00E9\u3000\U0001F468";
    auto codes = rules::decodeUtf8(text);
    ASSERT_TRUE(codes);
    EXPECT_EQ(*codes, (std::vector<char32_t>{U'a', 0xE9, 0x3000, 0x1F468}));
    EXPECT_EQ(rules::encodeUtf8(*codes), text);
}

}  // namespace
