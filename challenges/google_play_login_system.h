#pragma once

#include <string>

#include "challenges/service_label.h"
#include "core/component.h"

namespace core {
class Registry;
}

namespace challenges {

// Sign-in, sign-out and the leaderboard, bound to the screen's controls.
class GooglePlayLoginSystem : public core::Component {
  public:
    void awake() override;
    void Login();
    void Logout();
    void RankingLeaderboard();
    // The service's own list of the achievements.
    void ShowAchievements();
    static void describe(core::Registry& registry);

    std::string leaderBoardId;
};

// Tells on a control whether the player is signed in, and as whom.
class SignInLabel : public ServiceLabel {
  public:
    static void describe(core::Registry& registry);

  protected:
    std::string wanted() const override;
};

}  // namespace challenges
