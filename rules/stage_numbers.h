#pragma once

namespace rules {

// The numbers every part of the game agrees on about stages: the day, the menus, the story and
// the saved keys all count the same seven story stages and one endless mode.
inline constexpr int kFirstStoryStage = 1;
inline constexpr int kLastStoryStage = 7;
// The endless mode plays as stage number 10, after a gap the story never reaches.
inline constexpr int kEndlessStage = 10;
// The stage whose clear opens the endless mode.
inline constexpr int kEndlessUnlockStage = 5;

}  // namespace rules
