#include "app/session/playback.h"

#include "app/session/replay_day.h"
#include "app/session/session.h"
#include "challenges/language.h"
#include "core/object.h"
#include "core/parts.h"
#include "replay/day_state.h"

namespace app {

namespace {
constexpr int kFastest = 8;
// Steps a picture may run at the fastest speed before a stall drops the rest.
constexpr int kMostStepsPerPicture = core::FixedStep::kMaxStepsPerPicture * kFastest;
// The line along the bottom left, over the floor of the room; the two buttons along the top,
// on the wall between the clock and the pause button, where the day has nothing to press.
constexpr float kLineWidth = 1040, kLineHeight = 52;
constexpr float kButtonY = 56, kButtonHeight = 70;
constexpr float kSpeedX = 1290, kSpeedWidth = 130;
constexpr float kLeaveX = 1560, kLeaveWidth = 340;

const char* endingWords(replay::Outcome::Ending e, bool english) {
    switch (e) {
        case replay::Outcome::Ending::Ended:
            return english ? "ended" : "끝남";
        case replay::Outcome::Ending::Left:
            return english ? "left" : "중간에 나감";
        case replay::Outcome::Ending::Unfinished:
            break;
    }
    return english ? "cut off" : "끊김";
}
}  // namespace

Playback::Playback(Session& session, const replay::Replay& r, Options options)
    : session_(session),
      replay_(r),
      options_(std::move(options)),
      player_(r),
      clock_(r.step, kMostStepsPerPicture) {}

bool Playback::english() const {
    if (options_.english) return options_.english();
    return challenges::languagePick(session_.engine()).english;
}

std::string Playback::words(const char* korean, const char* english) const {
    return this->english() ? english : korean;
}

core::Object& Playback::control(const char* name, float x, float w, const char* sprite) {
    core::Engine& e = session_.engine();
    core::Object& o = e.createObject(name);
    e.keepAcrossLoads(o);
    o.position = {x, kButtonY, 0};
    o.size = {w, kButtonHeight};
    // Drawn as a button; pressed through press(), never through the day's own input.
    o.addImage().sprite = sprite;
    core::TextLabel& l = o.addLabel();
    l.fontSize = 30;
    l.bold = true;
    l.color = {1, 1, 1, 1};
    return o;
}

std::string Playback::start() {
    core::Engine& e = session_.engine();
    session_.setPlayingBack();
    if (std::string why = player_.start(e, session_.registry(), session_.prefs()); !why.empty())
        return why;
    core::Object& notice = e.createObject(kNoticeName);
    e.keepAcrossLoads(notice);
    notice.position = {kLineWidth * 0.5f, core::kVirtualHeight - kLineHeight * 0.5f, 0};
    notice.size = {kLineWidth, kLineHeight};
    // On a dark band, so that it reads over any floor.
    notice.addImage().color = {0, 0, 0, 0.6f};
    core::TextLabel& text = notice.addLabel();
    text.fontSize = 28;
    text.color = {1, 1, 1, 1};
    notice_.reset(&notice);
    speedButton_.reset(&control(kSpeedName, kSpeedX, kSpeedWidth, "btn_wide"));
    if (options_.leave)
        leaveButton_.reset(&control(kLeaveName, kLeaveX, kLeaveWidth, "btn_wide_red"));
    showState();
    return {};
}

void Playback::key(const std::string& name) {
    if (name == "Escape") {
        if (options_.leave) options_.leave();
        return;
    }
    if (finished_) return;  // the outcome stays on the screen
    if (name == "Space") {
        paused_ = !paused_;
    } else if (name == "Right") {
        if (paused_) stepOnce();
    } else if (name == "1" || name == "2" || name == "4" || name == "8") {
        speed_ = name[0] - '0';
    } else {
        return;
    }
    if (!finished_) showState();
}

void Playback::press(core::Vec2 p) {
    auto hit = [&p](const core::Ref<core::Object>& r) {
        const core::Object* o = r.get();
        return o && o->shown() && o->screenRect().contains(p.x, p.y);
    };
    if (hit(leaveButton_)) {
        key("Escape");
    } else if (hit(speedButton_)) {
        key(std::to_string(speed_ >= kFastest ? 1 : speed_ * 2));
    } else {
        key("Space");
    }
}

void Playback::advance(double realSeconds) {
    if (paused_) return;
    int due = clock_.advance(realSeconds * (finished_ ? 1 : speed_));
    for (int i = 0; i < due; ++i) {
        // After its end the day goes on without input, so what it ended with is seen (the
        // panels come up), at the speed of play.
        if (finished_)
            session_.engine().step(replay_.step);
        else
            stepOnce();
    }
}

void Playback::controlsShown(bool on) {
    for (core::Ref<core::Object>* r : {&notice_, &speedButton_, &leaveButton_})
        if (core::Object* o = r->get()) o->setActive(on);
}

void Playback::stepOnce() {
    core::Engine& e = session_.engine();
    // A recorded press lands where it landed then, on the day: the playback's own band and
    // buttons are not there for it.
    controlsShown(false);
    player_.feed(e);
    controlsShown(true);
    e.step(replay_.step);
    if (!finished_ && (!session_.recorder().recording() || player_.atEnd(e))) finish();
}

void Playback::finish() {
    finished_ = true;
    paused_ = false;
    replay::Outcome o = playedOutcome(session_.recorder(), replay_);
    matched_ = o == replay_.outcome;
    session_.log().line(std::string("replay: ") + (matched_ ? "matches: " : "differs: ") +
                        replay::describe(o));
    const bool en = english();
    outcome_ = std::string(matched_ ? words("기록대로 재생됨: ", "Replay as recorded: ")
                                    : words("기록과 다르게 재생됨: ",
                                            "Replay differs from its recording: ")) +
               endingWords(o.ending, en) + (en ? " after " : " · ") + std::to_string(o.steps) +
               (en ? " steps, score " : "걸음 · 점수 ") + std::to_string(o.score);
    showState();
}

void Playback::showState() {
    if (finished_) {
        show(outcome_);
    } else {
        std::string s = words("재생  x", "Replay  x") + std::to_string(speed_);
        s += paused_
                 ? words("  멈춤 (→: 한 걸음, Space·터치: 계속)",
                         "  paused (Right: one step, Space: go on)")
                 : words("  (Space·터치: 멈춤, 1 2 4 8: 속도)", "  (Space: pause, 1 2 4 8: speed)");
        show(s);
    }
    if (core::Object* b = speedButton_.get()) b->label()->setText("x" + std::to_string(speed_));
    if (core::Object* b = leaveButton_.get()) b->label()->setText(words("◀ 돌아가기", "◀ Back"));
}

void Playback::show(const std::string& text) {
    if (core::Object* o = notice_.get())
        if (core::TextLabel* l = o->label(); l && l->text != text) l->setText(text);
}

std::string Playback::notice() const {
    const core::Object* o = notice_.get();
    return o && o->label() ? o->label()->text : std::string();
}

}  // namespace app
