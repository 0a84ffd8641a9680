#pragma once

#include "core/component.h"

namespace core {
class Registry;
}

namespace challenges {

// Adds up, across every game day, the seconds the boy spends in each of his five activities.
// Each uninterrupted period of one activity (a stint) is timed on the clock and booked into
// its stored total when the activity changes or the day ends.
class ChallengeScore : public core::Component {
  public:
    void start() override;
    void update() override;
    // The clock hides this object in the very frame it clears the stage: the day's last stint
    // is booked here if the frame update did not see the end first.
    void onDisable() override;
    // Leaving the day from the pause menu would otherwise lose the stint under way.
    void onDestroy() override;

    static void describe(core::Registry& registry);
    static void resetClassDefaults();

    // --- class-wide: start and end of the latest stint of each activity (clock seconds)
    inline static float phoneTime1 = 0, phoneTime2 = 0;
    inline static float comTime1 = 0, comTime2 = 0;
    inline static float drawTime1 = 0, drawTime2 = 0;
    inline static float studyTime1 = 0, studyTime2 = 0;
    inline static float sleepTime1 = 0, sleepTime2 = 0;
    // A stint of that activity is open.
    inline static bool phone = false, com = false, draw = false, study = false, Csleep = false;
    // The end of the current day has been booked.
    inline static bool cal = false;
    // Target totals of the five time challenges, in seconds.
    inline static float StudyT = 600, ComT = 600, DrawT = 600, SleepT = 600, PhoneT = 600;

    // --- run-time: 1 once the open stint's start has been recorded
    int cnt = 0;

  private:
    void compensatePause();
    void bookEndOfDay();
    void track();
    // Closes the first open stint in the fixed order, skipping `except` (-1: none).
    bool closeFirstOpen(int except);
    void close(int activity);
    // The activity whose stint start was recorded (-1: none since the last close).
    int recordedActivity_ = -1;
};

}  // namespace challenges
