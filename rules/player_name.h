#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace rules {

// The longest name, in characters as a player counts them (grapheme clusters).
inline constexpr std::size_t kPlayerNameLength = 16;

enum class NameFault {
    None,
    Blank,         // nothing left after trimming
    BadEncoding,   // not well-formed UTF-8
    BadCharacter,  // a control or format character, or a line break
    TooLong,       // more than kPlayerNameLength characters
};

struct NameCheck {
    // The name as it is kept and shown: trimmed and in NFC. When the only fault is its length,
    // its first kPlayerNameLength characters (a stored name can be cut, never a typed one).
    std::string name;
    std::string errorKorean, errorEnglish;  // empty when ok
    bool ok = false;
    NameFault fault = NameFault::None;
};

// The one rule for a player's name, wherever it comes from: typed in the name prompt, offered
// from the system account, read back from the store, or sent to the online service. White space
// of any kind is trimmed from both ends; a control or format character refuses the name (save
// the joiners and tags inside an emoji sequence); the rest is normalized to NFC and counted in
// grapheme clusters.
NameCheck checkPlayerName(std::string_view utf8);

// The text without the white space of any kind at its ends (unchanged if not UTF-8).
std::string trimWhiteSpace(std::string_view utf8);

// One of the format characters a name may hold inside an emoji sequence (the zero-width joiner,
// the tags of a region's flag): what a prompt lets through while the sequence is being typed.
bool joinsEmoji(std::string_view codePoint);

// Characters as a player counts them; 0 for text that is not well-formed UTF-8.
std::size_t countCharacters(std::string_view utf8);

}  // namespace rules
