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
    bool still() const override;
    // The clock hides this object in the very frame it clears the stage: the day's last stint
    // is booked here if the frame update did not see the end first.
    void onDisable() override;
    // Leaving the day from the pause menu would otherwise lose the stint under way.
    void onDestroy() override;

    static void describe(core::Registry& registry);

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
