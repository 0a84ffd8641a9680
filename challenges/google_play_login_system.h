#pragma once

#include <string>

#include "core/component.h"
#include "core/object.h"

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
class SignInLabel : public core::Component {
  public:
    void update() override;
    static void describe(core::Registry& registry);

    core::PartRef<core::TextLabel> label;
};

}  // namespace challenges
