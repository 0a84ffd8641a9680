#include "rules/player_name.h"

#include <utility>
#include <vector>

#include "rules/graphemes.h"
#include "rules/nfc.h"
#include "rules/unicode_properties.h"
#include "rules/utf8.h"

namespace rules {

namespace {

// Nothing a name could honestly be needs more bytes than this: a name over it is refused as
// too long before any of it is read (a stored name of a megabyte costs nothing).
constexpr std::size_t kMostBytes = 4096;

constexpr char32_t kZeroWidthJoiner = 0x200D;
constexpr char32_t kBlackFlag = 0x1F3F4;
constexpr char32_t kTagFirst = 0xE0020, kTagLast = 0xE007E, kCancelTag = 0xE007F;

NameCheck refused(NameFault fault, std::string name = {}) {
    NameCheck c;
    c.fault = fault;
    c.name = std::move(name);
    switch (fault) {
        case NameFault::Blank:
            c.errorKorean = "이름을 입력해 주세요.";
            c.errorEnglish = "Please type a name.";
            break;
        case NameFault::BadEncoding:
            c.errorKorean = "이름의 글자를 읽을 수 없어요.";
            c.errorEnglish = "The name's letters could not be read.";
            break;
        case NameFault::BadCharacter:
            c.errorKorean = "이름에 쓸 수 없는 글자가 있어요.";
            c.errorEnglish = "The name has a character that cannot be used.";
            break;
        case NameFault::TooLong:
            c.errorKorean = "이름은 " + std::to_string(kPlayerNameLength) + "자까지 쓸 수 있어요.";
            c.errorEnglish =
                "A name can have at most " + std::to_string(kPlayerNameLength) + " characters.";
            break;
        case NameFault::None:
            break;
    }
    return c;
}

// A zero-width joiner between two pictographs (the joiner of an emoji ZWJ sequence), or a tag
// of a flag's tag sequence (black flag, tags, cancel tag): the only format characters a name
// keeps, since without them a family or a region's flag falls apart.
bool partOfEmojiSequence(const std::vector<char32_t>& t, std::size_t i) {
    if (t[i] == kZeroWidthJoiner) {
        if (i + 1 >= t.size() || !unicode::isExtendedPictographic(t[i + 1])) return false;
        std::size_t k = i;
        while (k > 0 && unicode::graphemeBreak(t[k - 1]) == unicode::GraphemeBreak::Extend &&
               !unicode::isExtendedPictographic(t[k - 1]))
            --k;
        return k > 0 && unicode::isExtendedPictographic(t[k - 1]);
    }
    if (t[i] < kTagFirst || t[i] > kCancelTag) return false;
    // Walk back over the tags to the flag that they qualify; the run must end with the cancel.
    std::size_t first = i;
    while (first > 0 && t[first - 1] >= kTagFirst && t[first - 1] <= kTagLast)
        --first;
    if (first == 0 || t[first - 1] != kBlackFlag) return false;
    std::size_t last = i;
    while (last < t.size() && t[last] >= kTagFirst && t[last] <= kTagLast)
        ++last;
    return last < t.size() && t[last] == kCancelTag && last > first;
}

std::pair<std::size_t, std::size_t> trimmedSpan(const std::vector<char32_t>& t) {
    std::size_t first = 0, last = t.size();
    while (first < last && unicode::isWhiteSpace(t[first]))
        ++first;
    while (last > first && unicode::isWhiteSpace(t[last - 1]))
        --last;
    return {first, last};
}

}  // namespace

NameCheck checkPlayerName(std::string_view utf8) {
    if (utf8.size() > kMostBytes) return refused(NameFault::TooLong);
    auto decoded = decodeUtf8(utf8);
    if (!decoded) return refused(NameFault::BadEncoding);
    std::vector<char32_t>& t = *decoded;

    const auto [first, last] = trimmedSpan(t);
    if (first == last) return refused(NameFault::Blank);
    std::vector<char32_t> trimmed(t.begin() + static_cast<std::ptrdiff_t>(first),
                                  t.begin() + static_cast<std::ptrdiff_t>(last));
    for (std::size_t i = 0; i < trimmed.size(); ++i)
        if (unicode::isControlOrFormat(trimmed[i]) && !partOfEmojiSequence(trimmed, i))
            return refused(NameFault::BadCharacter);

    std::vector<char32_t> name = toNfc(trimmed);
    const std::vector<std::size_t> starts = graphemeStarts(name);
    if (starts.size() > kPlayerNameLength) {
        name.resize(starts[kPlayerNameLength]);
        // A cut can leave white space at the new end.
        while (!name.empty() && unicode::isWhiteSpace(name.back()))
            name.pop_back();
        return refused(NameFault::TooLong, encodeUtf8(name));
    }
    NameCheck ok;
    ok.name = encodeUtf8(name);
    ok.ok = true;
    return ok;
}

std::string trimWhiteSpace(std::string_view utf8) {
    auto decoded = decodeUtf8(utf8);
    if (!decoded) return std::string(utf8);
    const auto [first, last] = trimmedSpan(*decoded);
    return encodeUtf8(std::vector<char32_t>(decoded->begin() + static_cast<std::ptrdiff_t>(first),
                                            decoded->begin() + static_cast<std::ptrdiff_t>(last)));
}

bool joinsEmoji(std::string_view codePoint) {
    auto decoded = decodeUtf8(codePoint);
    if (!decoded || decoded->size() != 1) return false;
    const char32_t c = (*decoded)[0];
    return c == kZeroWidthJoiner || (c >= kTagFirst && c <= kCancelTag);
}

std::size_t countCharacters(std::string_view utf8) {
    auto decoded = decodeUtf8(utf8);
    return decoded ? graphemeStarts(*decoded).size() : 0;
}

}  // namespace rules
