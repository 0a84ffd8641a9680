#include "rules/nfc.h"

#include <algorithm>

#include "rules/unicode_properties.h"

namespace rules {

namespace {

// Hangul syllables are composed and decomposed by arithmetic, not by table.
constexpr char32_t kSBase = 0xAC00, kLBase = 0x1100, kVBase = 0x1161, kTBase = 0x11A7;
constexpr char32_t kLCount = 19, kVCount = 21, kTCount = 28;
constexpr char32_t kNCount = kVCount * kTCount, kSCount = kLCount * kNCount;

void decomposeInto(char32_t c, std::vector<char32_t>& out) {
    if (c >= kSBase && c < kSBase + kSCount) {
        const char32_t s = c - kSBase;
        out.push_back(kLBase + s / kNCount);
        out.push_back(kVBase + (s % kNCount) / kTCount);
        if (s % kTCount) out.push_back(kTBase + s % kTCount);
        return;
    }
    char32_t first = 0, second = 0;
    if (!unicode::decompose(c, first, second)) {
        out.push_back(c);
        return;
    }
    decomposeInto(first, out);
    if (second) decomposeInto(second, out);
}

char32_t composePair(char32_t a, char32_t b) {
    if (a >= kLBase && a < kLBase + kLCount && b >= kVBase && b < kVBase + kVCount)
        return kSBase + ((a - kLBase) * kVCount + (b - kVBase)) * kTCount;
    if (a >= kSBase && a < kSBase + kSCount && (a - kSBase) % kTCount == 0 && b > kTBase &&
        b < kTBase + kTCount)
        return a + (b - kTBase);
    return unicode::compose(a, b);
}

}  // namespace

std::vector<char32_t> toNfc(const std::vector<char32_t>& text) {
    std::vector<char32_t> d;
    d.reserve(text.size());
    for (char32_t c : text)
        decomposeInto(c, d);

    // Canonical order: each run of non-starters sorted by class, stable.
    for (std::size_t i = 0; i < d.size();) {
        if (unicode::combiningClass(d[i]) == 0) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < d.size() && unicode::combiningClass(d[end]) != 0)
            ++end;
        std::stable_sort(d.begin() + i, d.begin() + end, [](char32_t a, char32_t b) {
            return unicode::combiningClass(a) < unicode::combiningClass(b);
        });
        i = end;
    }

    // Canonical composition: each character joins the last starter unless a character between
    // them of the same or a higher class (or a starter) blocks it.
    std::vector<char32_t> out;
    out.reserve(d.size());
    std::size_t starter = 0;
    bool haveStarter = false;
    int lastClass = 0;
    for (char32_t c : d) {
        const int cls = unicode::combiningClass(c);
        if (haveStarter) {
            const bool blocked = out.size() - 1 != starter && (lastClass == 0 || lastClass >= cls);
            if (!blocked) {
                if (char32_t composite = composePair(out[starter], c)) {
                    out[starter] = composite;
                    continue;
                }
            }
        }
        if (cls == 0) {
            starter = out.size();
            haveStarter = true;
        }
        lastClass = cls;
        out.push_back(c);
    }
    return out;
}

}  // namespace rules
