#pragma once

namespace state {

// What a game day starts afresh: made new on the day's first frame, by the game manager, the
// first of the day's components to start; the others then set theirs. Every value here is one
// that first frame sets again anyway, and the defaults are those values.
struct DayState {
    // The family's visits (GameManager).
    float lastFamilySpawn = 0;
    float doorOpeningTime = 0;
    bool next = false;
    bool yes = false;
    int btncnt = 0;

    // The clock (TimeSystem).
    float lastTimeNum = 0;
    float lastDifficultyUp = 0;
    int timeMinute = 0;
    bool mealTime = false;
    bool warning = false;

    // The gauges (StressUI, Hungry, Angry, Laughing).
    float StressNum = 5.0f;
    bool mosActive = false;
    float lastStressTime = 0;
    float hungryNum = 10.0f;
    bool fruitTime = false;
    bool fullSleep = false;
    float lastHungryTime = 0;
    float angryNum = 0;
    float lastangryTime = 0;
    float lastlaughingTime = 0;

    // The snack and the mosquito (Snack, Mosquito).
    float lastSnack = 0;
    bool snackClick = false;
    float lastmos = 0;
    bool going = false;
    int mosNum = 0;

    // The pause (GameSystemPause): a pause left through Main or Restart never reached its resume.
    bool pauseBool = false;

    // The time challenges (ChallengeScore): which stint is open, and whether the day's end has
    // been booked.
    bool phone = false, com = false, draw = false, study = false, Csleep = false;
    bool cal = false;
};

}  // namespace state
