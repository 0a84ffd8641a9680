#pragma once

namespace state {

// How hard the day is: how often the family comes, how long the door stays open, who may
// come, how often a visitor stays, and how hard the father and the mosquito are to get rid of.
// Written from the stage's row when a day starts (a stage number without a row leaves it as it
// was) and raised by the endless mode's ramps during the day.
struct Tuning {
    float familySpawnMin = 3.0f, familySpawnMax = 10.0f;
    float doorTimeMin = 2.0f, doorTimeMax = 3.0f;
    int characterNum = 0;
    int EventProb = 0;
    float eventTime = 0;
    int pushingNum = 0;
    int mosProb = 0;
    int catchMos = 0;
};

// The endless mode: every meal brings the family a little more often, down to 7 s at most.
void mealRamp(Tuning& t);
// The endless mode: every difficulty step makes visitors stay longer and more often, the
// father and the mosquito harder to get rid of.
void difficultyRamp(Tuning& t);

}  // namespace state
