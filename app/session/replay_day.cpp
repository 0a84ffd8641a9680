#include "app/session/replay_day.h"

#include "app/session/session.h"
#include "replay/day_state.h"
#include "replay/format.h"
#include "replay/player.h"
#include "services/service_default.h"

namespace app {

replay::Outcome playedOutcome(replay::Recorder& recorder, const replay::Replay& r) {
    // A day left or cut off from outside (a script's load, the program's end) ends where its
    // recording did, the way it ended there.
    if (recorder.recording()) recorder.finishUnfinished();
    replay::Outcome o = recorder.last() ? recorder.last()->outcome : replay::Outcome{};
    if (r.outcome.ending != replay::Outcome::Ending::Ended &&
        o.ending == replay::Outcome::Ending::Unfinished && o.steps == r.outcome.steps)
        o.ending = r.outcome.ending;
    return o;
}

DayCheck replayDay(const replay::Replay& r, const std::string& gameData,
                   const std::function<void(core::Registry&)>& registerTypes,
                   std::shared_ptr<const synth::SoundBank> sounds) {
    SharedData shared;
    shared.sounds = std::move(sounds);
    return replayDay(r, gameData, registerTypes, shared);
}

DayCheck replayDay(const replay::Replay& r, const std::string& gameData,
                   const std::function<void(core::Registry&)>& registerTypes,
                   const SharedData& shared) {
    DayCheck check;
    if (std::string why = replay::checkVersion(r); !why.empty()) {
        check.message = why;
        return check;
    }
    SessionOptions o;
    o.gameData = gameData;
    o.language = r.language;
    o.step = r.step;
    o.echoLog = false;
    o.keepReplays = false;
    // A check is the game's rules alone: it never reaches a service over the network.
    o.service = services::kNoService;
    o.soundBank = shared.sounds;
    o.scenes = shared.scenes;
    o.registerTypes = registerTypes;
    Session session(std::move(o));
    core::Engine& engine = session.engine();
    replay::Player player(r);
    if (std::string why = player.start(engine, session.registry(), session.prefs()); !why.empty()) {
        check.message = why;
        return check;
    }
    replay::Recorder& recorder = session.recorder();
    while (recorder.recording() && !player.atEnd(engine)) {
        player.feed(engine);
        session.step();
    }
    check.replayed = playedOutcome(recorder, r);
    if (check.replayed == r.outcome) {
        check.verdict = DayCheck::Verdict::Matches;
    } else {
        check.verdict = DayCheck::Verdict::Differs;
        check.message = replay::differences(r.outcome, check.replayed);
    }
    return check;
}

}  // namespace app
