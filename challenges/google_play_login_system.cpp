#include "challenges/google_play_login_system.h"

#include "challenges/language.h"
#include "core/engine.h"
#include "core/registry.h"
#include "services/game_services.h"
#include "state/gpgs_ids.h"

namespace challenges {

void GooglePlayLoginSystem::awake() {
    // No board named by the scene: the one the session's configuration names.
    if (leaderBoardId.empty()) leaderBoardId = state::gpgsIds(engine()).leaderboard_leaderboard;
}

void GooglePlayLoginSystem::Login() {
    core::GameServicesClient& services = engine().services();
    services.activate(true);
    if (services.isSignedIn()) return;
    // The answer may come after this screen is gone: it touches nothing but the log.
    core::Log& log = engine().log();
    services.signIn([&log](bool ok) { log.line(ok ? "인증성공" : "인증실패"); });
}

void GooglePlayLoginSystem::Logout() {
    engine().services().signOut();
}

void GooglePlayLoginSystem::RankingLeaderboard() {
    engine().services().showLeaderboard(leaderBoardId);
}

void GooglePlayLoginSystem::ShowAchievements() {
    engine().services().showAchievements();
}

void GooglePlayLoginSystem::describe(core::Registry& registry) {
    registry.add<GooglePlayLoginSystem>("GooglePlayLoginSystem")
        .field("leaderBoardId", &GooglePlayLoginSystem::leaderBoardId)
        .method("Login", &GooglePlayLoginSystem::Login)
        .method("Logout", &GooglePlayLoginSystem::Logout)
        .method("RankingLeaderboard", &GooglePlayLoginSystem::RankingLeaderboard)
        .method("ShowAchievements", &GooglePlayLoginSystem::ShowAchievements);
}

std::string SignInLabel::wanted() const {
    const bool english = languagePick(engine()).english;
    if (!engine().services().isSignedIn()) return english ? "Sign in" : "로그인";
    const std::string name = engine().services().signedInName();
    // A service that gives no name still says who is signed in: someone.
    if (name.empty()) return english ? "Signed in" : "로그인됨";
    return (english ? "Signed in: " : "로그인됨: ") + name;
}

void SignInLabel::describe(core::Registry& registry) {
    registry.add<SignInLabel>("SignInLabel").field("label", labelField<SignInLabel>());
}

}  // namespace challenges
