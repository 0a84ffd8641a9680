#include "app/session/playback.h"

#include "app/session/replay_day.h"
#include "app/session/session.h"
#include "core/object.h"
#include "core/parts.h"
#include "replay/day_state.h"

namespace app {

namespace {
constexpr int kFastest = 8;
// Steps a picture may run at the fastest speed before a stall drops the rest.
constexpr int kMostStepsPerPicture = core::FixedStep::kMaxStepsPerPicture * kFastest;
}  // namespace

Playback::Playback(Session& session, const replay::Replay& r)
    : session_(session), replay_(r), player_(r), clock_(r.step, kMostStepsPerPicture) {}

std::string Playback::start() {
    core::Engine& e = session_.engine();
    session_.setPlayingBack();
    if (std::string why = player_.start(e, session_.registry(), session_.prefs()); !why.empty())
        return why;
    // Along the bottom left, over the floor of the room and no button, for the whole playback:
    // text only, so that no press of the day lands on it instead of what it pressed.
    constexpr float kWidth = 1040, kHeight = 52;
    core::Object& notice = e.createObject(kNoticeName);
    e.keepAcrossLoads(notice);
    notice.position = {kWidth * 0.5f, core::kVirtualHeight - kHeight * 0.5f, 0};
    notice.size = {kWidth, kHeight};
    core::TextLabel& text = notice.addLabel();
    text.fontSize = 28;
    text.color = {1, 1, 1, 1};
    notice_.reset(&notice);
    showState();
    return {};
}

void Playback::key(const std::string& name) {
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

void Playback::stepOnce() {
    core::Engine& e = session_.engine();
    player_.feed(e);
    e.step(replay_.step);
    if (!session_.recorder().recording() || player_.atEnd(e)) finish();
}

void Playback::finish() {
    finished_ = true;
    replay::Outcome o = playedOutcome(session_.recorder(), replay_);
    matched_ = o == replay_.outcome;
    session_.log().line(std::string("replay: ") + (matched_ ? "matches: " : "differs: ") +
                        replay::describe(o));
    show(std::string(matched_ ? "Replay as recorded: " : "Replay differs from its recording: ") +
         replay::endingName(o.ending) + " after " + std::to_string(o.steps) + " steps, score " +
         std::to_string(o.score));
}

void Playback::showState() {
    std::string s = "Replay  x" + std::to_string(speed_);
    s += paused_ ? "  paused (Right: one step, Space: go on)" : "  (Space: pause, 1 2 4 8: speed)";
    show(s);
}

void Playback::show(const std::string& text) {
    if (core::Object* o = notice_.get())
        if (core::TextLabel* l = o->label()) l->setText(text);
}

}  // namespace app
