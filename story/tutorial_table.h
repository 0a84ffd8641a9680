#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace story {

// The tutorial's own table: the packaged resource "tutorial" (data/tutorial.csv), one row per
// page label with its Korean and English text.
inline constexpr std::string_view kTutorialResource = "tutorial";
inline constexpr std::string_view kTutorialFile = "tutorial.csv";
inline constexpr std::string_view kColLabel = "label";
inline constexpr std::string_view kColText = "text";
inline constexpr std::string_view kColTextEng = "textEng";

// The page labels, in reading order.
inline constexpr std::array<std::string_view, 9> kTutorialLabels{
    "timeText",  "hungerText", "stressText", "studyText", "yesText",
    "phoneText", "gameText",   "doodleText", "sleepText"};

// Everything wrong with the tutorial table, one message per fault naming FILE and the line:
// each label exactly once, with both texts as non-empty text.
std::vector<std::string> checkTutorialTable(std::string_view text, std::string_view file);
std::vector<std::string> checkTutorialTableIn(const std::string& gameDataDir);

// Both of the story subsystem's tables in the game's data folder; the program refuses to
// start while this lists anything.
std::vector<std::string> checkStoryData(const std::string& gameDataDir);

}  // namespace story
