#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/ref.h"
#include "services/game_services.h"
#include "services/local_board.h"

namespace core {

class Engine;
class Object;

// Where an online service's answer for a display stands.
enum class ServiceState { Waiting, Answered, Unreachable };

// An online service's answer for one leaderboard and span, as the display shows it: the top
// rows, a gap (rank 0) and the rows around the player.
struct BoardAnswer {
    ServiceState state = ServiceState::Waiting;
    std::vector<BoardRow> rows;
    std::int64_t myRank = 0;  // 0: the player is not on this board
    std::int64_t of = 0;
};

// What the displays show when the game plays on an online service; without one they show the
// device's own service.
struct OnlineDisplays {
    std::function<BoardAnswer(const std::string& leaderboard, Span span)> board;
    std::function<ServiceState()> achievements;
    std::function<std::optional<double>(const std::string& achievement)> progress;
    // Changes whenever a new answer has come in.
    std::function<std::int64_t()> version;
};

// The local game service's own displays, drawn over whatever scene is loaded as ordinary
// objects of a kept tree: the leaderboard with its three spans, the list of achievements and
// the name prompt of the first sign-in. A full-screen dim under each keeps touches off the
// game while one is open. The texts follow the player's language choice as the game's own
// labels do, and change with it while a display is open.
class ServicesOverlay {
  public:
    // Whether the game's texts are English now; the default goes by the device's language.
    using English = std::function<bool()>;
    // How a score reads on the leaderboard (the game shows its clock).
    using ScoreText = std::function<std::string(std::int64_t)>;
    // How a moment reads (the local date); the default prints YYYY-MM-DD in local time.
    using DateText = std::function<std::string(std::int64_t unixSeconds)>;
    ServicesOverlay(Engine& engine, LocalGameServices& services, ScoreText scoreText,
                    DateText dateText = {}, English english = {});
    ServicesOverlay(const ServicesOverlay&) = delete;
    ServicesOverlay& operator=(const ServicesOverlay&) = delete;

    // Once per frame, after the service's pump: opens what the service asks for and keeps the
    // name prompt's text up to date.
    void refresh();
    // Right after the frame's input, before the scene sees it: Escape closes the open display
    // (the name prompt is cancelled) and goes no further.
    void answerKeys();

    void setOnline(OnlineDisplays online) { online_ = std::move(online); }
    // Plays a board row's verified day ("watch how they did it"): rows that link one are marked
    // and can be selected only while there is someone to play them.
    using Watch = std::function<void(const std::string& replayLink)>;
    void setWatch(Watch watch) { watch_ = std::move(watch); }
    // What became of the last row selected, in both languages, in the board's notice line
    // until the board is opened again or another span is chosen; empty clears it.
    void showWatchNotice(std::string_view korean, std::string_view english);
    const std::string& watchNotice() const { return watchNotice_; }  // as shown now

    void showSpan(Span span);
    void closeLeaderboard();
    void closeAchievements();
    bool leaderboardOpen() const;
    bool achievementsOpen() const;
    Span span() const { return span_; }

    // The path of the tree's root, for scripts: "GameServices/Leaderboard/Close", ...
    static constexpr std::string_view kRoot = "GameServices";

  private:
    // A fixed text in both languages; empty for a label the displays fill.
    struct Words {
        std::string_view korean, english;
    };
    struct Wording {
        Ref<Object> object;
        Words words;
    };
    void build();
    Object& add(Object& parent, std::string name, float x, float y, float w, float h);
    Object& label(Object& parent, std::string name, float x, float y, float w, float h, Words words,
                  float size, bool bold = false);
    Object& button(Object& parent, std::string name, float x, float y, float w, float h,
                   std::string_view sprite, Words words, std::function<void()> onClick);
    Object& panel(std::string name, float w, float h, Words title);
    void applyLanguage();
    void fillLeaderboard();
    void fillAchievements();
    void fillPrompt();
    std::string text(std::string_view korean, std::string_view english) const;

    Engine& engine_;
    LocalGameServices& services_;
    ScoreText scoreText_;
    DateText dateText_;
    English english_;
    bool shownEnglish_ = false;  // the language the fixed texts are in
    std::vector<Wording> wordings_;
    Ref<Object> root_, leaderboard_, achievements_, prompt_;
    Span span_ = Span::AllTime;
    OnlineDisplays online_;
    std::int64_t shownVersion_ = -1;
    std::string board_;
    Watch watch_;
    std::vector<std::string> rowLinks_;  // each shown row's replay, "" for none
    std::string watchKorean_, watchEnglish_, watchNotice_;
};

// YYYY-MM-DD of a moment in local time.
std::string localDate(std::int64_t unixSeconds);

}  // namespace core
