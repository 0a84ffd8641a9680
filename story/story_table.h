#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "story/table_text.h"

namespace story {

// The story table: the packaged resource "scenario" (data/scenario.csv), one spoken line a row.
inline constexpr std::string_view kStoryResource = "scenario";
inline constexpr std::string_view kStoryFile = "scenario.csv";

inline constexpr std::string_view kColStage = "stage";
inline constexpr std::string_view kColOrder = "order";
inline constexpr std::string_view kColCharacter = "character";
inline constexpr std::string_view kColDialogue = "dialogue";
inline constexpr std::string_view kColDialogueEng = "dialogueEng";
inline constexpr std::array<std::string_view, 5> kStoryColumns{kColStage, kColOrder, kColCharacter,
                                                               kColDialogue, kColDialogueEng};

// The stage cells, "S1" to "S7", and how many lines each stage's dialogue shows.
inline constexpr std::array<std::string_view, 7> kStoryStages{"S1", "S2", "S3", "S4",
                                                              "S5", "S6", "S7"};
inline constexpr std::array<int, 7> kLinesShown{12, 10, 12, 13, 15, 12, 10};

// The speakers the portraits know.
inline constexpr std::string_view kBoy = "나";
inline constexpr std::string_view kMother = "엄마";
inline constexpr std::string_view kFather = "아빠";
inline constexpr std::string_view kSister = "여동생";
inline constexpr std::string_view kDog = "강아지";
inline constexpr std::string_view kMosquito = "모기";

// Everything wrong with a story table's text, one message per fault, each naming FILE and the
// line: the text itself (see checkTableText), the header's columns, every story row's five cells, a
// whole-number order, text cells that would read as numbers, and enough rows for each stage. Empty
// when the table is sound.
std::vector<std::string> checkStoryTable(std::string_view text, std::string_view file);

// The same for the table in the game's data folder; a missing file is one fault.
std::vector<std::string> checkStoryTableIn(const std::string& gameDataDir);

}  // namespace story
