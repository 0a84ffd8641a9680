#include "challenges/register_challenges.h"
#include "challenges/challenge_local.h"
#include "challenges/challenge_score.h"
#include "challenges/google_play_login_system.h"
#include "challenges/new_best_label.h"
#include "challenges/page_button.h"
#include "challenges/scan_chall.h"
#include "challenges/shared_score_label.h"
#include "challenges/update_challenge.h"
#include "challenges/view_contents_control.h"
#include "core/registry.h"

namespace challenges {

void registerChallenges(core::Registry& registry) {
    ChallengeScore::describe(registry);
    ChallengeLocal::describe(registry);
    ScanChall::describe(registry);
    UpdateChallenge::describe(registry);
    ViewContentsControl::describe(registry);
    PageButton::describe(registry);
    GooglePlayLoginSystem::describe(registry);
    SignInLabel::describe(registry);
    NewBestLabel::describe(registry);
    SharedScoreLabel::describe(registry);
}

}  // namespace challenges
