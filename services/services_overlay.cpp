#include "services/services_overlay.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "core/engine.h"
#include "core/object.h"

namespace core {

namespace {

constexpr float kCentreX = 960, kCentreY = 540;
constexpr int kBoardRows = 9;
constexpr std::size_t kTopRows = 5;
constexpr int kAchievementRows = 9;  // per column
const Color kInk{0.23f, 0.18f, 0.25f, 1};
const Color kWhite{1, 1, 1, 1};
const Color kFaint{0.45f, 0.4f, 0.48f, 1};
const Color kWarning{0.8f, 0.2f, 0.15f, 1};

// The panel's art: its height and the dark band along its top, which the title sits in. The art
// is stretched to each panel's size, the band with it.
constexpr float kPanelArtHeight = 900, kBandTop = 8, kBandBottom = 120;
constexpr float kTitleSize = 50;

struct SpanTab {
    Span span;
    const char* name;
    const char* korean;
    const char* english;
};
constexpr SpanTab kSpanTabs[] = {{Span::Today, "Today", "오늘", "Today"},
                                 {Span::Week, "Week", "이번 주", "This week"},
                                 {Span::AllTime, "AllTime", "전체", "All time"}};

std::string percentShown(double pct) {
    char buf[32];
    // Whole numbers without a fraction, the rest with one decimal.
    if (pct == static_cast<double>(static_cast<long long>(pct)))
        std::snprintf(buf, sizeof buf, "%lld%%", static_cast<long long>(pct));
    else
        std::snprintf(buf, sizeof buf, "%.1f%%", pct);
    return buf;
}

}  // namespace

std::string localDate(std::int64_t unixSeconds) {
    std::time_t t = static_cast<std::time_t>(unixSeconds);
    std::tm tm{};
    if (!localtime_r(&t, &tm)) return "?";
    char buf[48];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
    return buf;
}

ServicesOverlay::ServicesOverlay(Engine& engine, LocalGameServices& services, ScoreText scoreText,
                                 DateText dateText, English english)
    : engine_(engine),
      services_(services),
      scoreText_(std::move(scoreText)),
      dateText_(dateText ? std::move(dateText) : DateText(localDate)),
      english_(std::move(english)) {
    if (!scoreText_) scoreText_ = [](std::int64_t s) { return std::to_string(s); };
    if (!english_) english_ = [&engine] { return engine.systemLanguage() != "ko"; };
}

std::string ServicesOverlay::text(std::string_view korean, std::string_view english) const {
    return std::string(shownEnglish_ ? english : korean);
}

void ServicesOverlay::applyLanguage() {
    for (const Wording& w : wordings_)
        if (Object* o = w.object.get()) o->label()->setText(text(w.words.korean, w.words.english));
    if (leaderboardOpen()) fillLeaderboard();
    if (achievementsOpen()) fillAchievements();
}

Object& ServicesOverlay::add(Object& parent, std::string name, float x, float y, float w, float h) {
    Object& o = engine_.createObject(std::move(name), &parent);
    // Children are placed relative to their parent; these numbers are the screen's.
    Vec3 p = parent.absolutePosition();
    o.position = {x - p.x, y - p.y, 0};
    o.size = {w, h};
    return o;
}

Object& ServicesOverlay::label(Object& parent, std::string name, float x, float y, float w, float h,
                               Words words, float size, bool bold) {
    Object& o = add(parent, std::move(name), x, y, w, h);
    TextLabel& l = o.addLabel();
    if (!words.english.empty()) {
        wordings_.push_back({Ref<Object>(&o), words});
        l.setText(text(words.korean, words.english));
    }
    l.fontSize = size;
    l.bold = bold;
    l.setColor(kInk);
    return o;
}

Object& ServicesOverlay::button(Object& parent, std::string name, float x, float y, float w,
                                float h, std::string_view sprite, Words words,
                                std::function<void()> onClick) {
    Object& o = add(parent, std::move(name), x, y, w, h);
    o.addImage().sprite = std::string(sprite);
    Button& b = o.addButton();
    b.onClick.push_back({std::move(onClick), o.path()});
    TextLabel& l = o.addLabel();
    wordings_.push_back({Ref<Object>(&o), words});
    l.setText(text(words.korean, words.english));
    l.fontSize = 38;
    l.bold = true;
    l.setColor(sprite == "services_tab" ? kInk : kWhite);
    return o;
}

Object& ServicesOverlay::panel(std::string name, float w, float h, Words title) {
    Object& p = add(*root_, std::move(name), kCentreX, kCentreY, 0, 0);
    Object& dim = add(p, "Dim", kCentreX, kCentreY, 1920, 1080);
    dim.addImage().sprite = "dim";
    add(p, "Panel", kCentreX, kCentreY, w, h).addImage().sprite = "services_panel";
    // The title sits in the panel's dark band, as tall as the band is on this panel: white text
    // that spills below it is lost on the light panel.
    const float scale = h / kPanelArtHeight;
    const float bandHeight = (kBandBottom - kBandTop) * scale;
    const float bandCentre = kCentreY - h / 2 + (kBandTop + kBandBottom) / 2 * scale;
    Object& t = label(p, "Title", kCentreX, bandCentre, w - 300, bandHeight, title,
                      std::min(kTitleSize, bandHeight * 0.62f), true);
    t.label()->setColor(kWhite);
    p.setActive(false);
    return p;
}

void ServicesOverlay::build() {
    Object& root = engine_.createObject(std::string(kRoot));
    root_.reset(&root);
    shownEnglish_ = english_();

    // --- the leaderboard
    Object& lb =
        panel("Leaderboard", 1300, 900, Words{"순위표 · 무한 모드", "Leaderboard · Endless mode"});
    leaderboard_.reset(&lb);
    Object& tabs = add(lb, "Tabs", kCentreX, 265, 0, 0);
    for (int i = 0; i < 3; ++i) {
        const SpanTab& tab = kSpanTabs[i];
        button(tabs, tab.name, 560 + 400 * i, 265, 360, 84, "services_tab",
               Words{tab.korean, tab.english}, [this, s = tab.span] { showSpan(s); });
    }
    Object& head = add(lb, "Header", kCentreX, 335, 0, 0);
    label(head, "Rank", 470, 335, 120, 50, Words{"순위", "Rank"}, 30).label()->setColor(kFaint);
    label(head, "Name", 760, 335, 420, 50, Words{"이름", "Name"}, 30).label()->setColor(kFaint);
    label(head, "Score", 1110, 335, 220, 50, Words{"최고 기록", "Best"}, 30)
        .label()
        ->setColor(kFaint);
    label(head, "Date", 1320, 335, 200, 50, Words{"날짜", "Date"}, 30).label()->setColor(kFaint);
    Object& rows = add(lb, "Rows", kCentreX, 390, 0, 0);
    rowLinks_.assign(kBoardRows, "");
    for (int i = 0; i < kBoardRows; ++i) {
        float y = 392 + 58.0f * static_cast<float>(i);
        Object& row = add(rows, "Row" + std::to_string(i), kCentreX, y, 1140, 54);
        row.addImage().sprite = "services_row";
        label(row, "Rank", 470, y, 120, 50, {}, 34, true);
        label(row, "Name", 760, y, 420, 50, {}, 34).label()->align = Align::Left;
        label(row, "Score", 1110, y, 220, 50, {}, 34, true);
        label(row, "Date", 1320, y, 200, 50, {}, 30).label()->setColor(kFaint);
        // A verified day can be watched: the row's own small button, shown only on such rows.
        Object& watch = button(row, "Watch", 1474, y, 104, 46, "services_tab_on",
                               Words{"▶ 보기", "▶ Watch"}, [this, i] {
                                   const std::string& link = rowLinks_[static_cast<std::size_t>(i)];
                                   if (watch_ && !link.empty()) watch_(link);
                               });
        watch.label()->fontSize = 24;
    }
    label(lb, "Empty", kCentreX, 560, 1000, 80, Words{"아직 기록이 없어요", "No scores yet"}, 40)
        .label()
        ->setColor(kFaint);
    // Where the player stands among everyone, and whether the rows are the service's at all.
    label(lb, "Notice", kCentreX, 872, 1140, 44, {}, 28).label()->setColor(kFaint);
    button(lb, "Close", kCentreX, 935, 300, 90, "btn_wide", Words{"닫기", "Close"},
           [this] { closeLeaderboard(); });

    // --- the achievements
    Object& ach = panel("Achievements", 1400, 900, Words{"업적", "Achievements"});
    achievements_.reset(&ach);
    Object& list = add(ach, "List", kCentreX, kCentreY, 0, 0);
    for (int i = 0; i < 2 * kAchievementRows; ++i) {
        float x = i < kAchievementRows ? 635.0f : 1285.0f;
        float y = 260 + 70.0f * static_cast<float>(i % kAchievementRows);
        Object& row = add(list, "Row" + std::to_string(i), x, y, 620, 62);
        row.addImage().sprite = "services_row";
        label(row, "Name", x - 60, y, 460, 56, {}, 28).label()->align = Align::Left;
        label(row, "Progress", x + 215, y, 130, 56, {}, 30, true).label()->align = Align::Right;
        Object& check = add(row, "Done", x + 270, y, 48, 48);
        check.addImage().sprite = "services_check";
    }
    label(ach, "Notice", kCentreX, 878, 1240, 40, {}, 28).label()->setColor(kFaint);
    button(ach, "Close", kCentreX, 935, 300, 90, "btn_wide", Words{"닫기", "Close"},
           [this] { closeAchievements(); });

    // --- the name prompt
    Object& np =
        panel("NamePrompt", 1000, 560, Words{"이름을 알려 주세요", "What should we call you?"});
    prompt_.reset(&np);
    add(np, "Field", kCentreX, 500, 760, 110).addImage().sprite = "services_field";
    label(np, "Text", kCentreX, 505, 700, 90, {}, 52, true);
    label(np, "Hint", kCentreX, 600, 900, 60,
          Words{"키보드로 입력하거나 그대로 확인을 누르세요", "Type a name, or just press OK"}, 32)
        .label()
        ->setColor(kFaint);
    // Why the last OK was refused, in the hint's place.
    label(np, "Error", kCentreX, 600, 900, 60, {}, 32, true).label()->setColor(kWarning);
    button(np, "Cancel", 820, 715, 260, 100, "btn_wide_red", Words{"취소", "Cancel"},
           [this] { services_.cancelNamePrompt(); });
    button(np, "OK", 1100, 715, 260, 100, "btn_wide", Words{"확인", "OK"},
           [this] { services_.confirmNamePrompt(); });

    engine_.keepAcrossLoads(root);
    engine_.activateNewObjects();
}

void ServicesOverlay::refresh() {
    const bool wanted = services_.leaderboardRequested() || services_.achievementsRequested() ||
                        services_.namePromptOpen();
    if (!root_ && !wanted) return;
    if (!root_) build();
    if (services_.leaderboardRequested()) {
        board_ = services_.requestedLeaderboard();
        watchKorean_.clear();
        watchEnglish_.clear();
        services_.clearLeaderboardRequest();
        setActive(achievements_, false);
        setActive(leaderboard_, true);
        fillLeaderboard();
    }
    if (services_.achievementsRequested()) {
        services_.clearAchievementsRequest();
        setActive(leaderboard_, false);
        setActive(achievements_, true);
        fillAchievements();
    }
    if (const bool english = english_(); english != shownEnglish_) {
        shownEnglish_ = english;
        applyLanguage();
    }
    // An online service's answer has come in since the display was filled.
    if (online_.version && online_.version() != shownVersion_) {
        if (leaderboardOpen()) fillLeaderboard();
        if (achievementsOpen()) fillAchievements();
    }
    fillPrompt();
}

void ServicesOverlay::fillPrompt() {
    Object* prompt = prompt_.get();
    if (!prompt) return;
    if (prompt->activeSelf() != services_.namePromptOpen())
        prompt->setActive(services_.namePromptOpen());
    if (!services_.namePromptOpen()) return;
    prompt->child("Text")->label()->setText(services_.promptText() + "|");
    const LocalGameServices::PromptError& error = services_.promptError();
    prompt->child("Hint")->setActive(error.empty());
    Object* e = prompt->child("Error");
    e->setActive(!error.empty());
    e->label()->setText(text(error.korean, error.english));
}

void ServicesOverlay::answerKeys() {
    if (!engine_.keyDown(Key::Escape)) return;
    if (services_.namePromptOpen())
        services_.cancelNamePrompt();
    else if (leaderboardOpen())
        closeLeaderboard();
    else if (achievementsOpen())
        closeAchievements();
    else
        return;
    engine_.takeKey(Key::Escape);
}

void ServicesOverlay::showSpan(Span span) {
    span_ = span;
    watchKorean_.clear();
    watchEnglish_.clear();
    fillLeaderboard();
}

void ServicesOverlay::showWatchNotice(std::string_view korean, std::string_view english) {
    watchKorean_ = std::string(korean);
    watchEnglish_ = std::string(english);
    fillLeaderboard();
}

void ServicesOverlay::closeLeaderboard() {
    setActive(leaderboard_, false);
}

void ServicesOverlay::closeAchievements() {
    setActive(achievements_, false);
}

bool ServicesOverlay::leaderboardOpen() const {
    return leaderboard_ && leaderboard_->activeSelf();
}

bool ServicesOverlay::achievementsOpen() const {
    return achievements_ && achievements_->activeSelf();
}

void ServicesOverlay::fillLeaderboard() {
    Object* lb = leaderboard_.get();
    if (!lb) return;
    for (const SpanTab& tab : kSpanTabs)
        if (Object* b = lb->child("Tabs")->child(tab.name)) {
            b->image()->sprite = tab.span == span_ ? "services_tab_on" : "services_tab";
            b->label()->setColor(tab.span == span_ ? kWhite : kInk);
        }
    if (online_.version) shownVersion_ = online_.version();
    std::vector<BoardRow> rows;
    std::string notice;
    const BoardAnswer online = online_.board ? online_.board(board_, span_) : BoardAnswer{};
    if (online_.board && online.state == ServiceState::Answered) {
        rows = online.rows;
        if (online.myRank > 0)
            notice = text("내 순위: ", "Your rank: ") + std::to_string(online.myRank) +
                     text(" / ", " of ") + std::to_string(online.of);
    } else {
        rows = visibleRows(services_.leaderboardRows(board_, span_), kTopRows);
        if (online_.board && online.state == ServiceState::Unreachable)
            notice = text("서버에 연결할 수 없어 이 기기의 기록을 보여 줘요",
                          "The service cannot be reached: this device's scores");
        else if (online_.board)
            notice = text("서버에 묻는 중…", "Asking the service…");
    }
    // What became of a row just selected says more than the rank does.
    watchNotice_ = watchEnglish_.empty() ? "" : text(watchKorean_, watchEnglish_);
    if (!watchNotice_.empty()) notice = watchNotice_;
    lb->child("Notice")->label()->setText(notice);
    Object* list = lb->child("Rows");
    for (int i = 0; i < kBoardRows; ++i) {
        Object* row = list->child(i);
        const bool used = i < static_cast<int>(rows.size());
        row->setActive(used);
        rowLinks_[static_cast<std::size_t>(i)].clear();
        if (!used) continue;
        const BoardRow& r = rows[static_cast<std::size_t>(i)];
        const bool gap = r.rank == 0;
        const bool watchable = !gap && !r.replay.empty() && watch_;
        if (watchable) rowLinks_[static_cast<std::size_t>(i)] = r.replay;
        row->child("Watch")->setActive(watchable);
        row->image()->sprite = r.mine ? "services_row_me" : "services_row";
        row->image()->color.a = gap ? 0.0f : 1.0f;
        row->child("Rank")->label()->setText(gap ? "···" : std::to_string(r.rank));
        row->child("Name")->label()->setText(r.player);
        row->child("Score")->label()->setText(gap ? "" : scoreText_(r.entry.score));
        row->child("Date")->label()->setText(gap                 ? ""
                                             : r.entry.setAt > 0 ? dateText_(r.entry.setAt)
                                                                 : "—");
    }
    lb->child("Empty")->setActive(rows.empty());
}

void ServicesOverlay::fillAchievements() {
    Object* ach = achievements_.get();
    if (!ach) return;
    if (online_.version) shownVersion_ = online_.version();
    const ServiceState state =
        online_.achievements ? online_.achievements() : ServiceState::Answered;
    ach->child("Notice")->label()->setText(
        !online_.achievements || state == ServiceState::Answered ? ""
        : state == ServiceState::Waiting
            ? text("서버에 묻는 중…", "Asking the service…")
            : text("서버에 연결할 수 없어 이 기기의 기록을 보여 줘요",
                   "The service cannot be reached: this device's progress"));
    const auto& infos = services_.achievementList();
    Object* list = ach->child("List");
    for (int i = 0; i < list->childCount(); ++i) {
        Object* row = list->child(i);
        const bool used = i < static_cast<int>(infos.size());
        row->setActive(used);
        if (!used) continue;
        const AchievementInfo& a = infos[static_cast<std::size_t>(i)];
        double pct = services_.progress(a.id);
        // The service holds what this player reached on every device.
        if (online_.progress)
            if (auto held = online_.progress(a.id)) pct = std::max(pct, *held);
        const bool done = pct >= 100.0;
        row->child("Name")->label()->setText(text(a.nameKorean, a.nameEnglish));
        // Kept as it was sent; above 100 it is simply complete.
        row->child("Progress")->label()->setText(done ? "" : pct < 0 ? "0%" : percentShown(pct));
        row->child("Done")->setActive(done);
        row->image()->sprite = done ? "services_row_me" : "services_row";
    }
}

}  // namespace core
