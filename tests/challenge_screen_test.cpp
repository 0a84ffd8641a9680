#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/session/session.h"
#include "challenges/challenge_score.h"
#include "challenges/google_play_login_system.h"
#include "core/engine.h"
#include "core/memory_storage.h"
#include "game/register_game.h"
#include "save/keys.h"
#include "services/game_services.h"
#include "services/local_board.h"
#include "state/gpgs_ids.h"
#include "tests/game_session.h"

namespace {

const std::string kOpen = "Canvas/Scroll View/NoClearList";
const std::string kClear = "Canvas/Scroll View/ClearList";
const std::string kMarker = "Canvas/Tabs/Clear/New";

// The shipped challenge screen, headless, on a store that lasts as long as the test.
class Screen {
  public:
    Screen() : session_(options()) {}
    ~Screen() {}

    static app::SessionOptions options() { return testing_support::gameSessionOptions(); }
    // One visit: the scene loads afresh and has its first frame.
    void visit() {
        engine().loadSceneNow("Challenge");
        session_.step();
    }
    core::Engine& engine() { return session_.engine(); }
    core::Prefs& prefs() { return session_.prefs(); }
    core::LocalGameServices& services() { return session_.services(); }
    app::Session& session() { return session_; }
    core::Object& at(const std::string& path) {
        core::Object* o = engine().findPath(path);
        if (!o) throw std::runtime_error("the challenge screen has no object " + path);
        return *o;
    }
    std::vector<std::string> children(const std::string& list) {
        std::vector<std::string> out;
        for (const auto& c : at(list).children())
            out.push_back(c->name());
        return out;
    }
    // Indices of the list's children that are shown.
    std::vector<int> page(const std::string& list) {
        std::vector<int> out;
        core::Object& l = at(list);
        for (int i = 0; i < l.childCount(); ++i)
            if (l.child(i)->activeSelf()) out.push_back(i);
        return out;
    }
    void click(const std::string& path) {
        engine().queueClick(at(path));
        session_.step();
    }

  private:
    app::Session session_;
};

struct Pref {
    std::string key;
    enum { Int, Real, Text } kind;
    double number;
    std::string text;
};
Pref real(std::string k, double v) {
    return {std::move(k), Pref::Real, v, {}};
}
Pref count(std::string k, int v) {
    return {std::move(k), Pref::Int, double(v), {}};
}
Pref cleared(int stage) {
    return {"Stage" + std::to_string(stage) + "Clear", Pref::Text, 0, "Clear"};
}

void apply(core::Prefs& prefs, const std::vector<Pref>& set) {
    for (const Pref& p : set) {
        if (p.kind == Pref::Int) prefs.setInt(p.key, static_cast<int>(p.number));
        if (p.kind == Pref::Real) prefs.setFloat(p.key, static_cast<float>(p.number));
        if (p.kind == Pref::Text) prefs.setString(p.key, p.text);
    }
}

std::vector<Pref> stages(int upTo) {
    std::vector<Pref> out;
    for (int n = 1; n <= upTo; ++n)
        out.push_back(cleared(n));
    return out;
}

struct Visit {
    std::vector<Pref> set;                     // written before the visit
    std::map<std::string, std::string> rates;  // item -> its rate text
    std::vector<std::string> clearList;        // the completed items, in order
    bool marker;
    int clearCount;
};

struct Case {
    const char* what;
    std::vector<Visit> visits;
};

std::string rateOf(Screen& s, const std::string& item) {
    for (const std::string& list : {kOpen, kClear})
        if (core::Object* o = s.at(list).child(item))
            return o->child("AchievementRate")->label()->text;
    return "(no item " + item + ")";
}

TEST(ChallengeScreen, RatesSortingAndTheCompletionMarkerAcrossVisits) {
    const std::vector<Pref> threeDone = {cleared(1), cleared(2), real("drawTime", 600)};
    const Case cases[] = {
        {"fresh install",
         {{{},
           {{"stage1clear", "0%"}, {"Draw", "0%"}, {"Phone", "0%"}, {"Yummy", "0%"}, {"Dog", "0%"}},
           {},
           false,
           0}}},
        {"phone just under and at ten minutes",
         {{{real("phoneTime", 599.9)}, {{"Phone", "99%"}}, {}, false, 0},
          {{real("phoneTime", 600)}, {{"Phone", "100%"}}, {"Phone"}, true, 1}}},
        {"drawing keeps its fraction, the other times do not",
         {{{real("drawTime", 599.9), real("sleepTime", 5.99)},
           {{"Draw", "99%"}, {"Zzz", "0%"}},
           {},
           false,
           0}}},
        {"seventy meals are shown as complete",
         {{{count("Meal", 70), count("noMeal", 34)},
           {{"Yummy", "100%"}, {"Starve", "97%"}},
           {"Yummy"},
           true,
           1}}},
        {"twenty-four warnings",
         {{{count("warning", 24), count("dogVisit", 15)},
           {{"Warning", "96%"}, {"Dog", "50%"}},
           {},
           false,
           0}}},
        {"a stage key in the wrong case counts for nothing",
         {{{{"Stage1Clear", Pref::Text, 0, "clear"}}, {{"stage1clear", "0%"}}, {}, false, 0}}},
        {"two completed items side by side both move",
         {{{real("drawTime", 700), real("comTime", 600), cleared(3)},
           {{"Draw", "100%"}, {"Computer", "100%"}, {"stage3clear", "100%"}},
           {"stage3clear", "Draw", "Computer"},
           true,
           3}}},
        {"three to four completions shows the marker once",
         {{threeDone, {}, {"stage1clear", "stage2clear", "Draw"}, true, 3},
          {{}, {}, {"stage1clear", "stage2clear", "Draw"}, false, 3},
          {{count("dogVisit", 30)},
           {{"Dog", "100%"}},
           {"stage1clear", "stage2clear", "Draw", "Dog"},
           true,
           4},
          {{}, {}, {"stage1clear", "stage2clear", "Draw", "Dog"}, false, 4}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Screen s;
        int n = 0;
        for (const Visit& v : c.visits) {
            SCOPED_TRACE("visit " + std::to_string(++n));
            apply(s.prefs(), v.set);
            s.visit();
            for (const auto& [item, rate] : v.rates)
                EXPECT_EQ(rateOf(s, item), rate) << item;
            EXPECT_EQ(s.children(kClear), v.clearList);
            EXPECT_EQ(s.children(kOpen).size() + v.clearList.size(), 18u);
            EXPECT_EQ(s.at(kMarker).activeSelf(), v.marker);
            EXPECT_EQ(save::read(s.prefs(), save::kClearCount), v.clearCount);
            for (const std::string& item : v.clearList) {
                core::Object& o = *s.at(kClear).child(item);
                EXPECT_FALSE(o.child("???")->activeSelf()) << item;
                EXPECT_TRUE(o.child("contents")->activeSelf()) << item;
                EXPECT_TRUE(o.child("Callimg")->activeSelf()) << item;
                EXPECT_TRUE(o.child("clear")->activeSelf()) << item;
            }
        }
    }
}

TEST(ChallengeScreen, ThePagerShowsThreeChildrenAPageInTheSameSlots) {
    using Pages = std::vector<std::vector<int>>;
    struct PagerCase {
        const char* what;
        std::vector<Pref> set;
        std::size_t children;
        Pages afterNextNextNextPrePrePre;
    };
    std::vector<Pref> ten = stages(7);
    for (const char* key : {"drawTime", "comTime", "phoneTime"})
        ten.push_back(real(key, 600));
    std::vector<Pref> eleven = ten;
    eleven.push_back(real("sleepTime", 600));
    const PagerCase cases[] = {
        {"eight children",
         ten,
         8,
         {{0, 1, 2}, {3, 4, 5}, {6, 7}, {6, 7}, {3, 4, 5}, {0, 1, 2}, {0, 1, 2}}},
        {"seven children",
         eleven,
         7,
         {{0, 1, 2}, {3, 4, 5}, {6}, {6}, {3, 4, 5}, {0, 1, 2}, {0, 1, 2}}},
    };
    const float slots[] = {-210, 0, 210};
    for (const PagerCase& c : cases) {
        SCOPED_TRACE(c.what);
        Screen s;
        apply(s.prefs(), c.set);
        s.visit();
        ASSERT_EQ(s.children(kOpen).size(), c.children);
        const char* presses[] = {nullptr, "Next", "Next", "Next", "Prev", "Prev", "Prev"};
        for (std::size_t i = 0; i < c.afterNextNextNextPrePrePre.size(); ++i) {
            SCOPED_TRACE(i);
            if (presses[i]) s.click(std::string("Canvas/Pager/") + presses[i]);
            const std::vector<int>& want = c.afterNextNextNextPrePrePre[i];
            EXPECT_EQ(s.page(kOpen), want);
            for (std::size_t slot = 0; slot < want.size(); ++slot)
                EXPECT_EQ(s.at(kOpen).child(want[slot])->position.y, slots[slot]);
        }
    }
}

TEST(ChallengeScreen, TheTabsSwapTheListsAndTheLooks) {
    Screen s;
    apply(s.prefs(), {cleared(1)});
    s.visit();
    EXPECT_EQ(s.at("Canvas/Scroll View").scroll()->content.get(), &s.at(kOpen));
    s.click("Canvas/Tabs/Clear");
    EXPECT_TRUE(s.at(kClear).shown());
    EXPECT_FALSE(s.at(kOpen).shown());
    EXPECT_EQ(s.at("Canvas/Scroll View").scroll()->content.get(), &s.at(kClear));
    EXPECT_EQ(s.at("Canvas/Tabs/Open").image()->sprite, "tab_red");
    EXPECT_EQ(s.at("Canvas/Tabs/Clear").image()->sprite, "tab_blue_pressed");
    EXPECT_EQ(s.prefs().getInt("CheckCall", -1), 0);
    EXPECT_TRUE(s.session().log().has("clear image shown: stage1clear"));
    EXPECT_TRUE(s.at(kClear + "/stage1clear").shown());
    s.click("Canvas/Tabs/Open");
    EXPECT_FALSE(s.at(kClear).shown());
    EXPECT_TRUE(s.at(kOpen).shown());
    EXPECT_EQ(s.at("Canvas/Tabs/Open").image()->sprite, "tab_red_pressed");
    EXPECT_EQ(s.at("Canvas/Tabs/Clear").image()->sprite, "tab_blue");
}

TEST(ChallengeScreen, LabelsFollowTheLanguageRule) {
    struct Case {
        int stored;
        const char* name;
        const char* req;
    };
    const Case cases[] = {{0, "화가로 전직했다.", "n분 동안 그림"},
                          {1, "Became an artist", "Doodled for n minutes"},
                          {7, "", ""}};  // neither language: the scene's own texts stay
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        Screen s;
        s.prefs().setInt("LanguageOption.LanguageCheck", c.stored);
        s.visit();
        // Without the language settings the flag reads 0, so Korean is always written first.
        EXPECT_EQ(s.at(kOpen + "/Draw/contents").label()->text,
                  c.stored == 7 ? "화가로 전직했다." : c.name);
        EXPECT_EQ(s.at(kOpen + "/Draw/Req").label()->text, c.stored == 7 ? "n분 동안 그림" : c.req);
    }
}

TEST(ChallengeScreen, OpeningTheScreenReportsTimeFatherAndDog) {
    Screen s;
    apply(s.prefs(), {real("phoneTime", 300), real("studyTime", 1200), real("comTime", 225),
                      count("fatherGameOver", 49), count("dogVisit", 61)});
    s.visit();
    const state::GPGSIds& G = state::gpgsIds(s.engine());
    struct Want {
        const std::string& id;
        double percent;
    };
    const Want wants[] = {{G.achievement_pone, 50},       {G.achievement_studying, 200},
                          {G.achievement_computer, 37.5}, {G.achievement_zzz, 0},
                          {G.achievement_drawing, 0},     {G.achievement_daddy, 100},
                          {G.achievement_dog, 200}};
    for (const Want& w : wants) {
        SCOPED_TRACE(w.id);
        EXPECT_DOUBLE_EQ(s.services().progress(w.id), w.percent);
        EXPECT_EQ(s.services().reportCount(w.id), 1);
    }
    // Counts and stages report where they change, not here.
    EXPECT_EQ(s.services().reportCount(G.achievement_yummy), 0);
    EXPECT_EQ(s.services().reportCount(G.achievement_stage1_clear), 0);
}

TEST(ChallengeScreen, SignInControls) {
    Screen s;
    s.visit();
    // Each visit has its own component.
    auto login = [&s] { return s.at("Canvas/Services").get<challenges::GooglePlayLoginSystem>(); };
    core::LocalGameServices& services = s.services();
    // Logout before any Login: refused, nothing changes.
    login()->Logout();
    EXPECT_TRUE(s.session().log().has("sign-out refused"));
    EXPECT_FALSE(services.isActivated());
    EXPECT_FALSE(services.isSignedIn());

    login()->Login();
    EXPECT_TRUE(services.isActivated());
    ASSERT_TRUE(services.namePromptOpen());
    services.typeText("Mina\n");
    s.visit();
    s.session().step();  // the label reads the sign-in that the last frame's end delivered
    EXPECT_TRUE(services.isSignedIn());
    EXPECT_TRUE(s.session().log().has("인증성공"));
    EXPECT_EQ(s.at("Canvas/Services/SignIn").label()->text, "로그인됨: Mina");
    EXPECT_EQ(services.signInsStarted(), 1);
    // Signed in already: activated again, no second sign-in.
    login()->Login();
    EXPECT_EQ(services.signInsStarted(), 1);
    EXPECT_TRUE(services.isActivated());

    login()->Logout();
    s.session().step();
    EXPECT_FALSE(services.isSignedIn());
    EXPECT_EQ(s.at("Canvas/Services/SignIn").label()->text, "로그인");
    login()->RankingLeaderboard();
    EXPECT_TRUE(services.leaderboardRequested());
    EXPECT_EQ(services.requestedLeaderboard(), state::gpgsIds(s.engine()).leaderboard_leaderboard);
}

TEST(ChallengeScreen, ACancelledNameFailsTheSignInInTheLog) {
    Screen s;
    s.visit();
    s.at("Canvas/Services").get<challenges::GooglePlayLoginSystem>()->Login();
    s.services().cancelNamePrompt();
    s.visit();
    EXPECT_TRUE(s.session().log().has("인증실패"));
    EXPECT_FALSE(s.services().isSignedIn());
}

}  // namespace

namespace {

// A store written by hand or by a damaged program: a name of a megabyte, scores at the ends of
// the 64-bit range. The screens still show names within the cap and scores as clocks.
TEST(ChallengeScreen, AStoreOfHugeNamesAndScoresShowsThemSanely) {
    app::SessionOptions o = testing_support::gameSessionOptions();
    // The store is opened before the session reads the identifiers; its rows need them first.
    const std::string board =
        state::GPGSIds::load(o.gameData + "/game-services.json").leaderboard_leaderboard;
    const std::string huge(1 << 20, 'x');
    o.saveDir = "unused";  // the store below is the player's
    o.openStore = [&](const std::string&, core::Log&) {
        auto store = std::make_unique<core::MemoryStorage>();
        store->commit("player", {{"name", huge}});
        auto row = [&](const std::string& player, std::int64_t score) {
            return core::StoredEntry{core::boardKey(board, core::Span::AllTime, player),
                                     core::boardValue({score, 1'700'000'000, 1})};
        };
        store->commit("leaderboard", {row("Mina", INT64_MAX), row(huge, 50), row("Jun", INT64_MIN),
                                      row(std::string(20, 'y'), 100)});
        std::unique_ptr<core::Storage> out = std::move(store);
        return out;
    };
    app::Session session(o);
    session.engine().loadSceneNow("Challenge");
    session.step();
    core::LocalGameServices& services = session.services();
    EXPECT_FALSE(services.hasChosenName()) << "a megabyte is no name: asked again";
    services.signIn([](bool) {});
    ASSERT_TRUE(services.namePromptOpen());
    services.typeText("\n");
    session.step();
    session.step();
    const std::string shown = session.engine().findPath("Canvas/Services/SignIn")->label()->text;
    EXPECT_EQ(shown, "로그인됨: " + services.playerName());
    EXPECT_LE(services.playerName().size(), 64u);

    services.showLeaderboard(board);
    session.step();
    auto cell = [&](int row, const char* part) {
        return session.engine()
            .findPath("GameServices/Leaderboard/Rows/Row" + std::to_string(row) + "/" + part)
            ->label()
            ->text;
    };
    EXPECT_EQ(cell(0, "Name"), "Mina");
    EXPECT_EQ(cell(0, "Score"), "153722867280912930 : 07");
    EXPECT_EQ(cell(1, "Name"), std::string(16, 'y'));
    EXPECT_EQ(cell(1, "Score"), "1 : 40");
    EXPECT_EQ(cell(2, "Name"), "Jun");
    EXPECT_EQ(cell(2, "Score"), "-153722867280912930 : 08");
    EXPECT_FALSE(session.engine().findPath("GameServices/Leaderboard/Rows/Row3")->activeSelf())
        << "the megabyte's row is dropped";
}

}  // namespace
