#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/ref.h"
#include "services/game_services.h"
#include "services/local_board.h"

namespace core {

class Engine;
class Object;

// The local game service's own displays, drawn over whatever scene is loaded as ordinary
// objects of a kept tree: the leaderboard with its three spans, the list of achievements and
// the name prompt of the first sign-in. A full-screen dim under each keeps touches off the
// game while one is open. The texts follow the device's language, as a platform service's do.
class ServicesOverlay {
  public:
    // How a score reads on the leaderboard (the game shows its clock).
    using ScoreText = std::function<std::string(std::int64_t)>;
    // How a moment reads (the local date); the default prints YYYY-MM-DD in local time.
    using DateText = std::function<std::string(std::int64_t unixSeconds)>;
    ServicesOverlay(Engine& engine, LocalGameServices& services, ScoreText scoreText,
                    DateText dateText = {});
    ServicesOverlay(const ServicesOverlay&) = delete;
    ServicesOverlay& operator=(const ServicesOverlay&) = delete;

    // Once per frame, after the service's pump: opens what the service asks for and keeps the
    // name prompt's text up to date.
    void refresh();

    void showSpan(Span span);
    void closeLeaderboard();
    void closeAchievements();
    bool leaderboardOpen() const;
    bool achievementsOpen() const;
    Span span() const { return span_; }

    // The path of the tree's root, for scripts: "GameServices/Leaderboard/Close", ...
    static constexpr std::string_view kRoot = "GameServices";

  private:
    void build();
    Object& add(Object& parent, std::string name, float x, float y, float w, float h);
    Object& label(Object& parent, std::string name, float x, float y, float w, float h,
                  std::string_view text, float size, bool bold = false);
    Object& button(Object& parent, std::string name, float x, float y, float w, float h,
                   std::string_view sprite, std::string_view text, std::function<void()> onClick);
    Object& panel(std::string name, float w, float h, std::string_view title);
    void fillLeaderboard();
    void fillAchievements();
    std::string text(std::string_view korean, std::string_view english) const;

    Engine& engine_;
    LocalGameServices& services_;
    ScoreText scoreText_;
    DateText dateText_;
    Ref<Object> root_, leaderboard_, achievements_, prompt_;
    Span span_ = Span::AllTime;
    std::string board_;
};

// YYYY-MM-DD of a moment in local time.
std::string localDate(std::int64_t unixSeconds);

}  // namespace core
