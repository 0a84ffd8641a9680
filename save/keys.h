#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/prefs.h"

// Every key the game keeps in the preferences store, with its type and what it reads as when
// it has never been written. Names are case-sensitive and must never change: they are how a
// player's existing progress is found.
namespace save {

struct IntKey {
    std::string_view name;
    std::int32_t absent;
};
struct RealKey {
    std::string_view name;
    float absent;
};
struct TextKey {
    std::string_view name;
    std::string_view absent;
};

// --- progress
// "StageNClear" holds "Clear" once stage N has been cleared; nothing else counts as cleared.
inline constexpr std::string_view kClearValue = "Clear";
inline constexpr std::array<TextKey, 7> kStageClear{{
    {"Stage1Clear", ""},
    {"Stage2Clear", ""},
    {"Stage3Clear", ""},
    {"Stage4Clear", ""},
    {"Stage5Clear", ""},
    {"Stage6Clear", ""},
    {"Stage7Clear", ""},
}};
// n 1 to 7; throws std::out_of_range otherwise.
TextKey stageClear(int n);
inline constexpr IntKey kTutorial{"Tutorial", 0};    // 1 once the tutorial has been finished
inline constexpr IntKey kHighScore{"HighScore", 0};  // best infinite-mode time, in seconds

// --- statistics: they only ever grow
inline constexpr RealKey kPhoneTime{"phoneTime", 0.0f};  // seconds
inline constexpr RealKey kComTime{"comTime", 0.0f};
inline constexpr RealKey kDrawTime{"drawTime", 0.0f};
inline constexpr RealKey kSleepTime{"sleepTime", 0.0f};
inline constexpr RealKey kStudyTime{"studyTime", 0.0f};
inline constexpr IntKey kMeal{"Meal", 0};        // meals joined
inline constexpr IntKey kNoMeal{"noMeal", 0};    // meals skipped
inline constexpr IntKey kWarning{"warning", 0};  // times the phone was taken away
inline constexpr IntKey kEatFruit{"eatFruit", 0};
inline constexpr IntKey kDogVisit{"dogVisit", 0};
// Days lost with the father as the latest visitor.
inline constexpr IntKey kFatherGameOver{"fatherGameOver", 0};
// Days lost, by what lost them: caught, a knock left unanswered, stress full, laughing full,
// anger full, hunger empty, a food coma (the order of game::LossCause after its none).
inline constexpr std::array<IntKey, 7> kLossCount{{
    {"lostCaught", 0},
    {"lostKnock", 0},
    {"lostStress", 0},
    {"lostLaughing", 0},
    {"lostAnger", 0},
    {"lostHunger", 0},
    {"lostFoodComa", 0},
}};
// What lost the latest lost day, by the cause's name ("caught", "stress", ...).
inline constexpr TextKey kLastLoss{"lastLoss", ""};
// Challenges complete at the last visit of the challenge screen.
inline constexpr IntKey kClearCount{"ClearCount", 0};
inline constexpr IntKey kCheckCall{"CheckCall", 0};  // written only

// --- settings
inline constexpr IntKey kLanguage{"LanguageOption.LanguageCheck", 0};  // 0 Korean, 1 English
// The volumes read differently by reader: the settings screen and the menu music take a
// never-written volume as full, the game day's readers as silent. A fresh install stores both
// at full on its first launch (frontend::storeFirstLaunchVolumes), so the two readings agree
// from then on. Same key, two absent values.
inline constexpr RealKey kBackVol{"backVol", 0.0f};
inline constexpr RealKey kBackVolOnSettings{"backVol", 1.0f};
inline constexpr RealKey kSoundEffectVol{"soundEffectVol", 0.0f};
inline constexpr RealKey kSoundEffectVolOnSettings{"soundEffectVol", 1.0f};

// A key that is absent, or holds another type, reads as the key's absent value.
std::int32_t read(const core::Prefs& prefs, IntKey key);
float read(const core::Prefs& prefs, RealKey key);
std::string read(const core::Prefs& prefs, TextKey key);
void write(core::Prefs& prefs, IntKey key, std::int32_t v);
void write(core::Prefs& prefs, RealKey key, float v);
void write(core::Prefs& prefs, TextKey key, std::string_view v);

// Read, add, write back; returns the new value. A count stops at the int limit rather than
// wrapping to a negative number.
std::int32_t increment(core::Prefs& prefs, IntKey key);
float addTo(core::Prefs& prefs, RealKey key, float amount);

}  // namespace save
