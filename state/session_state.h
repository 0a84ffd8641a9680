#pragma once

#include <cstdint>

namespace state {

// What lives as long as the game session: the stage picked in the menu, the device's language
// choice, the volumes, and every class-wide value a day does not start afresh, so that what a
// day left behind (a wake-up still pending, a first-visit script not yet played, a pause's
// flags) carries into the next day exactly as the rules have it.
struct SessionState {
    // 1 to 7: the story stages; 10: the endless mode; 0 before any was chosen.
    int stageDifficulty = 0;
    // 0: Korean, 1: English.
    int LanguageCheck = 0;
    float backVol = 1.0f;
    float soundEffectVol = 1.0f;
    // The story table's scene being told.
    std::int32_t SceneNum = 0;

    // The boy and his family (GameManager).
    float t1 = 0;
    bool stage2start = false, stage3start = false, stage4start = false, stage5start = false;
    bool sleep = false;
    int Warning = 25, Fruit = 25, Dog = 30, Father = 25;
    bool visit0 = false, laterespond = false, visitevent = false;

    // Meals (PlayingType).
    int eatmeal = 35;
    int starve = 35;

    // The endless clock's meal and seconds (TimeSystem): a story day leaves them be.
    float lastMealTime = 0;
    int timeSecond = 0;

    // The pause (GameSystemPause).
    bool playContinue = false;
    float pauseTime1 = 0;
    float pauseTime2 = 0;
    bool hungrypauseBool = false;
    bool challengepause = false;

    // The time challenges (ChallengeScore): when each activity's stint began and ended, and the
    // target totals in seconds.
    float phoneTime1 = 0, phoneTime2 = 0;
    float comTime1 = 0, comTime2 = 0;
    float drawTime1 = 0, drawTime2 = 0;
    float studyTime1 = 0, studyTime2 = 0;
    float sleepTime1 = 0, sleepTime2 = 0;
    float StudyT = 600, ComT = 600, DrawT = 600, SleepT = 600, PhoneT = 600;

    // The mosquito's touch (MosquitoSprite).
    bool mosTouch = false;
};

}  // namespace state
