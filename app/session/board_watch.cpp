#include "app/session/board_watch.h"

#include "app/session/playback.h"
#include "app/session/session.h"
#include "challenges/language.h"
#include "core/engine.h"
#include "replay/format.h"
#include "services/online_game_services.h"
#include "services/service_default.h"

namespace app {

BoardWatch::BoardWatch(Session& home) : home_(home) {
    home_.overlay().setWatch([this](const std::string& link) { watch(link); });
}

BoardWatch::~BoardWatch() {
    home_.overlay().setWatch({});
    drop();
}

core::Engine& BoardWatch::shown() {
    if (leaving_) drop();
    return playback_ ? session_->engine() : home_.engine();
}

void BoardWatch::drop() {
    leaving_ = false;
    if (playback_)
        home_.log().line(std::string("watch: back to the board, the day ") +
                         (!playback_->finished() ? "left before its end"
                          : playback_->matched() ? "played as recorded"
                                                 : "played otherwise than recorded"));
    // The playback's scene goes before its session, and both before the day they play.
    playback_.reset();
    if (session_) session_->engine().shutdown();
    session_.reset();
    replay_.reset();
}

void BoardWatch::advance(double realSeconds) {
    if (Playback* p = playback()) p->advance(realSeconds);
}

void BoardWatch::key(const std::string& name) {
    if (Playback* p = playback()) p->key(name);
}

void BoardWatch::press(core::Vec2 point) {
    if (Playback* p = playback()) p->press(point);
}

void BoardWatch::watch(const std::string& link) {
    services::OnlineGameServices* online = home_.online();
    if (fetching_ || watching() || !online) return;
    fetching_ = true;
    home_.overlay().showWatchNotice("기록을 받아 오는 중…", "Fetching the day…");
    home_.log().line("watch: fetching " + link);
    // The answer may come after this watch is gone (the front end closed meanwhile).
    std::weak_ptr<bool> alive = alive_;
    online->fetchReplay(link, [this, alive](const services::ServiceAnswer& a) {
        if (alive.lock()) fetched(a);
    });
}

void BoardWatch::refuse(const std::string& korean, const std::string& english,
                        const std::string& why) {
    home_.log().line("watch: " + why);
    home_.overlay().showWatchNotice(korean, english);
}

void BoardWatch::fetched(const services::ServiceAnswer& a) {
    fetching_ = false;
    if (!a.reached())
        return refuse("서버에 연결할 수 없어 기록을 받지 못했어요",
                      "The day could not be fetched: the service cannot be reached",
                      "no answer (" + a.error + ")");
    if (!a.ok())
        return refuse("기록을 받지 못했어요 (" + std::to_string(a.status) + ")",
                      "The day could not be fetched (" + std::to_string(a.status) + ")",
                      "the service answered " + std::to_string(a.status));
    replay::ReadResult read = replay::readReplay(a.body);
    if (!read.replay)
        return refuse("기록이 손상되어 재생할 수 없어요",
                      "The day's file is damaged and cannot be played", "refused: " + read.error);
    if (std::string why = replay::checkVersion(*read.replay); !why.empty())
        return refuse("다른 버전의 게임에서 한 기록이에요: 게임을 업데이트해 주세요",
                      "This day was played on another version of the game: update to watch it",
                      "refused: " + why);
    replay_ = std::make_unique<replay::Replay>(std::move(*read.replay));
    // The day's own session: its device language and step, no store, no service, the player's
    // screen. Its sound is the headless one, silent, with the clips' true lengths, which the
    // day's rules may ask.
    SessionOptions o;
    o.gameData = home_.options().gameData;
    o.registerTypes = home_.options().registerTypes;
    o.language = replay_->language;
    o.step = replay_->step;
    // Its lines go where the player's do on the terminal (a file it has not).
    o.echoLog = home_.options().echoLog;
    o.keepReplays = false;
    o.service = services::kNoService;
    o.display = &home_.engine().display();
    o.soundBank = home_.soundBank();
    session_ = std::make_unique<Session>(std::move(o));
    Playback::Options po;
    po.leave = [this] { leaving_ = true; };
    // The line and buttons speak the player's language, not the recorded player's.
    po.english = [this] { return challenges::languagePick(home_.engine()).english; };
    playback_ = std::make_unique<Playback>(*session_, *replay_, std::move(po));
    if (std::string why = playback_->start(); !why.empty()) {
        drop();
        return refuse("이 기록은 재생할 수 없어요", "This day cannot be played", "refused: " + why);
    }
    home_.overlay().showWatchNotice("", "");
    home_.log().line("watch: playing " + std::to_string(replay_->outcome.steps) + " steps");
}

}  // namespace app
