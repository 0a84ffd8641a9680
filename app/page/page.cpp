#include "app/page/page.h"

#include <emscripten.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/options.h"
#include "app/page/browser_slots.h"
#include "app/page/page_replay.h"
#include "app/session/board_watch.h"
#include "app/session/playback.h"
#include "app/session/session.h"
#include "core/engine.h"
#include "core/input.h"
#include "core/object.h"
#include "core/prefs.h"
#include "core/scene_loader.h"
#include "frontend/language_rule.h"
#include "game/register_game.h"
#include "replay/format.h"
#include "services/game_services.h"
#include "services/service_default.h"

// clang-format off
EM_JS(int, page_fast_steps, (), { return StudyRoomPage.fastSteps(); });
EM_JS(int, page_playing, (), { return StudyRoomPage.playing() ? 1 : 0; });
EM_JS(void, page_frame_shown, (int steps), { StudyRoomPage.frameShown(steps); });
EM_JS(void, page_sleeping, (), { StudyRoomPage.sleeping(); });
EM_JS(void, page_doze, (double ms), { StudyRoomPage.doze(ms); });
EM_JS(void, page_cancel_doze, (), { StudyRoomPage.cancelDoze(); });
EM_JS(void, page_set_lang, (int korean), { StudyRoomPage.setLang(korean); });
EM_JS(int, page_hold_first, (), { return StudyRoomPage.holdFirst(); });
// clang-format on

namespace platform::web {

namespace {

// Where the module's package puts the game's data/ folder.
constexpr const char* kGameData = "/data";
// Milliseconds of each picture given to making sound clips until they are all made.
constexpr double kSoundBudgetMs = 4.0;
// A doze is worth its wake-up from this many still steps on, and lasts at most the longest:
// whatever the engine cannot see coming (a service's answer) waits no longer than that.
constexpr int kShortestDoze = 3;
constexpr int kLongestDoze = 120;
// The steps a wake-up runs at most; a doze far overslept (the browser held the timer back)
// is a stall, whose backlog the clock drops.
constexpr int kMostCaughtUp = 4 * kLongestDoze;

app::SessionOptions sessionOptions(const app::Options& o, PageDisplay& display) {
    app::SessionOptions s = app::sessionOptionsOf(o);
    s.gameData = kGameData;
    // Not a folder: the store is the browser's, and the log has no file.
    s.saveDir = "browser";
    s.openStore = [](const std::string&, core::Log& log) { return openBrowserStorage(log); };
    s.noSaveDir.clear();
    s.registerTypes = game::registerGame;
    s.display = &display;
    s.service = o.service;
    s.recipeLengths = false;  // the page's own sound, WebAudio, reads them
    // ?record: each day is offered as a download of the very file the desktop writes.
    s.recordPath = o.record;
    s.writeDay = offerReplayDownload;
    return s;
}

// ?replay=URL's day, fetched by page.js; null (and said in the page) when it cannot be played.
std::unique_ptr<replay::Replay> fetchedReplay() {
    std::optional<std::string> text = takeFetchedReplay();
    if (!text) return nullptr;
    replay::ReadResult read = replay::readReplay(*text);
    if (!read.replay) {
        std::fprintf(stderr, "studyroom: refused: %s\n", read.error.c_str());
        sayInPage("기록이 손상되어 재생할 수 없습니다.",
                  "The replay is damaged and cannot be played.");
        return nullptr;
    }
    if (std::string why = replay::checkVersion(*read.replay); !why.empty()) {
        std::fprintf(stderr, "studyroom: refused: %s\n", why.c_str());
        sayInPage("다른 버전의 게임에서 한 기록이라 재생할 수 없습니다.",
                  "The replay is of another version of the game and cannot be played here.");
        return nullptr;
    }
    return std::make_unique<replay::Replay>(std::move(*read.replay));
}

}  // namespace

Page::Page(const app::Options& options) : options_(options), renderer_(kGameData) {
    display_.refresh();
    app::SessionOptions so = sessionOptions(options_, display_);
    if (!options_.replay.empty()) replay_ = fetchedReplay();
    if (replay_) {
        // The day puts back the stored values it began with: the recorded player's, never
        // written into this browser's store.
        so.saveDir.clear();
        so.openStore = nullptr;
        so.language = replay_->language;
        so.step = replay_->step;
        so.keepReplays = false;
        so.service = services::kNoService;
    }
    session_ = std::make_unique<app::Session>(std::move(so));
    // Nothing is written or sent until the first picture is out: the player sees the game
    // sooner, and the preferences written at start (the first launch's volumes) wait a frame.
    session_->holdWrites(true);
    audio_ = std::make_unique<WebAudio>(kGameData, session_->log());
    audio_->attach(session_->engine());
    session_->engine().setAudio(*audio_);
    fastSteps_ = page_fast_steps();
    if (options_.seedFromTime)
        session_->log().line("seed " + std::to_string(options_.seed) + " (from the clock; ?seed=" +
                             std::to_string(options_.seed) + " replays this run)");
}

Page::~Page() {
    watch_.reset();
    playback_.reset();
    // The scene goes before the sound and screen it uses.
    if (session_) session_->engine().shutdown();
}

core::Engine& Page::shownEngine() {
    return watch_ ? watch_->shown() : session_->engine();
}

app::Playback* Page::playback() {
    if (playback_) return playback_.get();
    return watch_ ? watch_->playback() : nullptr;
}

bool Page::playingBack() {
    shownEngine();  // a playback left since is dropped first
    return playback() != nullptr;
}

bool Page::start() {
    core::Engine& engine = session_->engine();
    if (replay_) {
        playback_ = std::make_unique<app::Playback>(*session_, *replay_);
        const std::string why = playback_->start();
        if (why.empty()) return true;
        std::fprintf(stderr, "studyroom: refused: %s\n", why.c_str());
        sayInPage("이 기록은 재생할 수 없습니다.", "This replay cannot be played.");
        playback_.reset();
    } else if (session_->online()) {
        // A verified day selected on the online board plays in the page as well.
        watch_ = std::make_unique<app::BoardWatch>(*session_);
    }
    try {
        engine.loadSceneNow(options_.scene);
    } catch (const core::SceneError& e) {
        std::fprintf(stderr, "studyroom: cannot load the first scene '%s':\n",
                     options_.scene.c_str());
        for (const auto& f : e.faults())
            std::fprintf(stderr, "  %s\n", f.c_str());
        return false;
    }
    return true;
}

void Page::frame() {
    // While the day waits (the phone upright; a hidden page gets no frames anyway) nothing on
    // screen can change, so the loop stops until the page turns it on again (page.js).
    if (shown_ && !page_playing()) {
        dozing_ = false;
        emscripten_pause_main_loop();
        page_sleeping();
        return;
    }
    if (!shown_ && page_hold_first()) {
        // The first picture's pictures are still on their way (kept from the last visit,
        // decoding): a frame tried now could not be shown, and would keep this thread from
        // taking them in. The page wakes the frames once they are in.
        emscripten_pause_main_loop();
        return;
    }
    core::Engine& engine = shownEngine();
    app::Playback* back = playback();
    if (display_.refresh() || &engine != lastShown_) engine.notifyScreenResized();
    if (&engine != lastShown_) {
        // The player's own music is not heard under a day watched from the board.
        lastShown_ = &engine;
        fingers_.clear();
        audio_->setMasterVolume(muted_ || &engine != &session_->engine() ? 0.0f : 1.0f);
    }
    const bool afterDoze = dozing_;
    dozing_ = false;
    const int steps = runDue(emscripten_get_now() / 1000.0, afterDoze);
    // The loops go to layers of their own, in step with this clock; a test's fast clock keeps
    // them on the canvas, and so does a day played back, which runs on a clock of its own.
    CanvasRenderer::Clock clock{engine.frameCount(), (lastNow_ - clock_.pending()) * 1000.0,
                                clock_.step() * 1000.0};
    CanvasRenderer::Drawn drawn =
        renderer_.draw(engine, display_.width(), display_.height(), heldButtons(),
                       fastSteps_ > 0 || back ? nullptr : &clock);
    const bool firstShown = drawn.whole && !shown_;
    if (firstShown) {
        shown_ = true;
        audio_->pageShown();
        session_->holdWrites(false);
    }
    page_frame_shown(drawn.whole ? steps : -1);
    if (!shown_ && !drawn.whole && page_hold_first()) {
        // The first picture waits for a picture or a font still on its way: the frames stop
        // until the page has it (and wakes them), so that this thread is free to take it in.
        emscripten_pause_main_loop();
        return;
    }
    // Sound clips are made from the picture after the first on, a little each picture: the
    // first picture's frame ends as soon as it is out, for the first touch.
    if (shown_ && !firstShown && !soundDone_) soundDone_ = !audio_->makeSome(kSoundBudgetMs);
    if (!back) dozeIfStill(drawn);
}

int Page::runDue(double now, bool afterDoze) {
    // The first picture shows the scene after its first step (its components started: the
    // camera fitted to 16:9, the labels in their language), never as it was loaded.
    double real = lastNow_ < 0 ? clock_.step() : now - lastNow_;
    lastNow_ = now;
    // The day waits while the page asks for the phone to be turned (and the browser stops
    // calling while the page is hidden).
    if (!page_playing()) return 0;
    if (app::Playback* back = playback()) {
        // A playback runs its own steps; on a test's fast clock, as many as the fast steps.
        back->advance(fastSteps_ > 0 ? fastSteps_ * clock_.step() : real);
        return 0;
    }
    const int steps = fastSteps_ > 0
                          ? fastSteps_
                          : clock_.advance(real, afterDoze ? kMostCaughtUp
                                                           : core::FixedStep::kMaxStepsPerPicture);
    core::Engine& engine = session_->engine();
    for (int i = 0; i < steps; ++i) {
        engine.step(clock_.step());
        followLanguage();
    }
    return steps;
}

void Page::dozeIfStill(const CanvasRenderer::Drawn& drawn) {
    if (fastSteps_ > 0 || !shown_ || !drawn.whole || drawn.changed || !drawn.loopsOwn ||
        !soundDone_ || !fingers_.empty())
        return;
    // What the engine cannot see: a request to the service, a preference still to be written.
    if (!session_->client().idle() || session_->prefs().dirty()) return;
    const int still = session_->engine().stillSteps(clock_.step(), kLongestDoze);
    if (still < kShortestDoze) return;
    // Awake again when the first step that may change something falls due.
    const double ms = ((still + 1) * clock_.step() - clock_.pending()) * 1000.0;
    dozing_ = true;
    emscripten_pause_main_loop();
    page_doze(ms);
}

void Page::wake() {
    if (!dozing_) return;
    dozing_ = false;
    page_cancel_doze();
    // The steps slept through run before the input, which then lands where it would have.
    runDue(emscripten_get_now() / 1000.0, true);
    emscripten_resume_main_loop();
}

void Page::followLanguage() {
    // The labels take their language on the scene's first frame, one step after its load.
    core::Engine& engine = session_->engine();
    if (langDue_) {
        langDue_ = false;
        std::optional<frontend::Language> shown = frontend::byRule(engine);
        const bool korean = shown ? *shown == frontend::Language::Korean
                                  : frontend::isKoreanDevice(engine.systemLanguage());
        if (lang_ != (korean ? 0 : 1)) {
            lang_ = korean ? 0 : 1;
            page_set_lang(korean ? 1 : 0);
        }
    }
    if (engine.sceneName() != langScene_) {
        langScene_ = engine.sceneName();
        langDue_ = true;
    }
}

double Page::time() const {
    return session_->engine().preciseTime();
}

Page::Finger& Page::finger(long id) {
    for (Finger& f : fingers_)
        if (f.id == id) return f;
    fingers_.push_back(Finger{id, {}, std::nullopt});
    return fingers_.back();
}

void Page::press(long id, float x, float y) {
    wake();
    Finger& f = finger(id);
    f.at = toVirtual(renderer_.viewport(), x, y);
    f.pressed.reset();
    if (!f.at) return;
    // A day played back plays its own presses: this one is for the playback's controls (a tap
    // pauses and goes on).
    if (playingBack()) {
        playback()->press(*f.at);
        return;
    }
    core::Object* hit = session_->engine().pointerAt(*f.at);
    if (hit && hit->button()) f.pressed.reset(hit);
}

void Page::move(long id, float x, float y) {
    wake();
    for (Finger& f : fingers_)
        if (f.id == id) f.at = toVirtual(renderer_.viewport(), x, y);
}

void Page::release(long id) {
    wake();
    fingers_.erase(std::remove_if(fingers_.begin(), fingers_.end(),
                                  [id](const Finger& f) { return f.id == id; }),
                   fingers_.end());
}

std::vector<const core::Object*> Page::heldButtons() const {
    std::vector<const core::Object*> held;
    for (const Finger& f : fingers_) {
        const core::Object* o = f.pressed.get();
        if (o && f.at && o->shown() && o->screenRect().contains(f.at->x, f.at->y))
            held.push_back(o);
    }
    return held;
}

void Page::key(const char* name) {
    wake();
    // The browser's key names; a phone's back gesture arrives as Escape.
    std::string k = name;
    // A prompt of the game service takes the keys as text: a key's name of one character is
    // the character it types.
    core::GameServicesClient& services = session_->client();
    if (services.wantsText()) {
        if (k == "Backspace")
            services.typeText("\b");
        else if (k == "Enter")
            services.typeText("\n");
        else if (!k.empty() && (k.size() == 1 || static_cast<unsigned char>(k[0]) >= 0xC0) &&
                 k.size() <= 4)
            services.typeText(k);
        return;
    }
    if (k == " ") k = "Space";
    if (k.size() == 1) k[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(k[0])));
    if (playingBack()) {
        // The window's names for the playback's keys; the back gesture arrives as Escape.
        if (k == "ArrowRight") k = "Right";
        if (k == "M") {
            muted_ = !muted_;
            audio_->setMasterVolume(muted_ || watch_ ? 0.0f : 1.0f);
        } else {
            playback()->key(k);
        }
        return;
    }
    core::Key key = core::keyFromName(k);
    if (key == core::Key::M) {
        muted_ = !muted_;
        audio_->setMasterVolume(muted_ ? 0.0f : 1.0f);
    } else if (key != core::Key::None && key != core::Key::F11) {
        session_->engine().queueKey(key);
    }
}

}  // namespace platform::web
