#include "app/session/session.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <exception>
#include <optional>

#include "app/session/day_files.h"
#include "app/session/saving_off_notice.h"
#include "app/session/user_name.h"
#include "challenges/catalogue.h"
#include "challenges/language.h"
#include "core/memory_storage.h"
#include "frontend/game_day_volumes.h"
#include "frontend/language_rule.h"
#include "game/stage_table_reader.h"
#include "replay/format.h"
#include "rules/stage_numbers.h"
#include "save/keys.h"
#include "state/gpgs_ids.h"
#ifdef STUDYROOM_WEB
#include "platform/web/file_slots.h"
#else
#include "platform/sqlite/sqlite_storage.h"
#endif
#include "services/online_game_services.h"
#include "services/service_default.h"
#include "state/game_state.h"
#include "systems/time_system.h"

namespace app {

namespace {
// The one wait at exit for another program that holds the store, shared by every kind of record.
constexpr std::chrono::milliseconds kExitLockWait{2000};
}  // namespace

SessionOptions sessionOptionsOf(const Options& o) {
    SessionOptions s;
    s.saveDir = o.dataDir;
    if (s.saveDir.empty()) s.noSaveDir = "no save folder is known (HOME is not set)";
    s.seed = o.seed;
    s.language = o.language;
    s.step = o.step;
    s.screenWidth = o.screenWidth;
    s.screenHeight = o.screenHeight;
    s.stage = o.stage;
    return s;
}

Session::Session(SessionOptions options)
    : options_(std::move(options)), fixedDisplay_(options_.screenWidth, options_.screenHeight) {
    log_.setEcho(options_.echoLog);
    // The developer's screenshot key saves into the player's data folder, as the window does.
    fixedDisplay_.folder = options_.saveDir;
    if (options_.saveDir.empty()) {
        if (!options_.noSaveDir.empty())
            log_.line("prefs: " + options_.noSaveDir + "; progress will not be saved this session");
        storage_ = std::make_unique<core::MemoryStorage>(options_.noSaveDir);
    } else {
        if (options_.openStore)
            storage_ = options_.openStore(options_.saveDir, log_);
        else
#ifdef STUDYROOM_WEB
            storage_ = platform::web::openFolderStorage(options_.saveDir, log_);
#else
            storage_ = platform::openSqliteStorage(options_.saveDir, log_);
#endif
        if (!storage_->inMemory()) log_.openFile(options_.saveDir + "/studyroom.log");
    }
    savingOff_ = storage_->savingOff();
    state::GPGSIds ids = state::GPGSIds::load(options_.gameData + "/game-services.json");
    std::shared_ptr<const game::StageTable> stages =
        options_.stageTable
            ? options_.stageTable
            : std::make_shared<const game::StageTable>(game::readStageTableIn(options_.gameData));
    prefs_ = std::make_unique<core::Prefs>(*storage_, log_);
    frontend::storeFirstLaunchVolumes(*prefs_);
    services_ = std::make_unique<core::LocalGameServices>(*storage_, log_, systemUserName());
    // No address given: the one the services file names, if any.
    std::string service =
        options_.service.empty()
            ? services::defaultServiceUrl(options_.gameData + "/game-services.json")
            : options_.service;
    if (!service.empty() && service != services::kNoService) {
        online_ = std::make_unique<services::OnlineGameServices>(
            *services_, *storage_, log_, services::openServiceHttp(service));
        online_->setEndlessBoard(ids.leaderboard_leaderboard);
        log_.line("online service: " + service);
    }
    if (options_.registerTypes) options_.registerTypes(registry_);

    core::EngineContext ctx;
    ctx.log = &log_;
    ctx.prefs = prefs_.get();
    ctx.services = &client();
    ctx.audio = options_.audio ? options_.audio : &recording_;
    ctx.display = options_.display ? options_.display : &fixedDisplay_;
    ctx.registry = &registry_;
    ctx.dataDir = options_.gameData;
    ctx.systemLanguage = options_.language;
    ctx.seed = options_.seed;
    ctx.scenes = options_.scenes;
    engine_ = std::make_unique<core::Engine>(std::move(ctx));
    if (options_.stage) state::session(*engine_).stageDifficulty = *options_.stage;
    state::gpgsIds(*engine_) = ids;
    game::useStageTable(*engine_, std::move(stages));
    // Headless, a one-time sound "plays" for as long as its recipe says. The recipes were
    // written for the window; a game data folder without them just counts a second per clip.
    if (options_.recipeLengths) {
        try {
            sounds_ = options_.soundBank ? options_.soundBank
                                         : std::make_shared<const synth::SoundBank>(
                                               synth::SoundBank::fromFolder(options_.gameData));
            recording_.lengthOf = [this](core::Clip c) {
                const std::string& name = engine_->clipName(c);
                return sounds_->has(name) ? sounds_->seconds(name) : 1.0;
            };
        } catch (const std::exception& e) {
            log_.line(std::string("sound recipes: ") + e.what());
        }
    }
    std::vector<core::AchievementInfo> achievements;
    for (const challenges::Challenge& c : challenges::catalogue())
        achievements.push_back(
            {ids.*c.achievement, std::string(c.nameKorean), std::string(c.nameEnglish)});
    services_->setAchievementList(std::move(achievements));
    // The leaderboard shows the best time as the endless day's clock shows it, in the language
    // the game's own labels are in.
    overlay_ = std::make_unique<core::ServicesOverlay>(
        *engine_, *services_, systems::formatEndlessScore, core::ServicesOverlay::DateText{},
        [this] { return challenges::languagePick(*engine_).english; });
    engine_->addInputHook([this] { overlay_->answerKeys(); });
    if (online_) {
        services::OnlineGameServices& online = *online_;
        core::OnlineDisplays displays;
        displays.board = [&online](const std::string& lb, core::Span span) {
            return online.board(lb, span);
        };
        displays.achievements = [&online] { return online.achievementsState(); };
        displays.progress = [&online](const std::string& id) { return online.serviceProgress(id); };
        displays.version = [&online] { return online.answers(); };
        overlay_->setOnline(std::move(displays));
    }
    shelf_ = std::make_unique<ReplayShelf>(*storage_, log_);
    engine_->setReplaySaver([this] { return saveLatestReplay(); });
    recorder_ = std::make_unique<replay::Recorder>(
        *engine_, registry_, *prefs_, options_.step,
        [this](const replay::Replay& day, const std::string& changed) {
            if (changed.empty() && options_.keepReplays) shelf_->keep(day);
            // A day begun on a dealt seed sends its score with the file of the day.
            if (online_ && online_->dayOnline())
                online_->dayRecorded(changed.empty() ? replay::writeReplay(day) : std::string());
            if (options_.recordPath.empty()) return;
            if (!changed.empty()) {
                log_.line("replay: the day was changed from outside its inputs (" + changed +
                          "); it is not written");
                return;
            }
            std::string path = dayFileName(options_.recordPath, ++daysRecorded_);
            if (options_.writeDay) {
                options_.writeDay(path, replay::writeReplay(day));
                log_.line("replay: " + std::string(replay::endingName(day.outcome.ending)) +
                          " day offered as " + path);
                return;
            }
            std::string why;
            if (writeWhole(path, replay::writeReplay(day), why))
                log_.line("replay: " + std::string(replay::endingName(day.outcome.ending)) +
                          " day written to " + path);
            else
                log_.line("replay: " + why);
        });
    recorder_->setDayStarting([this] { chooseDaySeed(); });
    engine_->addEndOfFrameHook([this] {
        if (!writesHeld_) {
            prefs_->endOfFrame();
            client().pump();
        }
        overlay_->refresh();
        recorder_->endOfFrame();
        if (term_ && term_->arrived()) {
            log_.line("terminated: the day under way and the store are saved first");
            finishRecording();
            flush();
            term_->endProcess();
        }
        // A store can stop saving mid-session (its file was replaced); the player is told then.
        if (savingOff_.empty() && storage_->inMemory() && !storage_->savingOff().empty()) {
            savingOff_ = storage_->savingOff();
            showSavingOff();
        }
        showNoticeText();
    });
    if (!options_.recordPath.empty() && !options_.writeDay) term_.emplace();
    if (!savingOff_.empty()) showSavingOff();
}

// An endless day played while signed in on the online service is begun on the seed the service
// dealt for it, if one is in hand; any other keeps the game's own seed. A recorded day played
// back keeps the seed it was recorded on.
void Session::chooseDaySeed() {
    if (!online_ || playingBack_) return;
    const bool endless = state::session(*engine_).stageDifficulty == rules::kEndlessStage;
    if (std::optional<std::uint64_t> seed = online_->beginDay(endless))
        engine_->random().reseed(*seed);
}

core::GameServicesClient& Session::client() {
    if (online_) return *online_;
    return *services_;
}

Session::~Session() {
    finishRecording();
    recorder_.reset();
    // Components may write keys as they go; destroy the scene first, then save. The save at
    // exit may wait a moment for another program that holds the store; a frame never does.
    overlay_.reset();
    engine_.reset();
    online_.reset();
    flush();
}

// A line along the bottom left of the screen, above every scene, for the whole session: the
// player who plays on must know that this session's progress will be gone. There it covers
// the floor of the room and no clock, gauge or button of any scene.
void Session::showSavingOff() {
    constexpr float kWidth = 1040, kHeight = 48;
    core::Object& notice = engine_->createObject(kNoticeName);
    engine_->keepAcrossLoads(notice);
    notice.position = {kWidth * 0.5f, core::kVirtualHeight - kHeight * 0.5f, 0};
    notice.size = {kWidth, kHeight};
    notice.addImage().color = {0, 0, 0, 0.7f};
    core::TextLabel& text = notice.addLabel();
    text.fontSize = 26;
    text.color = {1.0f, 0.85f, 0.3f, 1};
    notice_ = core::Ref<core::Object>(&notice);
    showNoticeText();
}

std::string Session::saveLatestReplay() {
    std::optional<std::string> text = shelf_->latest();
    if (!text) {
        log_.line("replay: no day has been played yet");
        return {};
    }
    if (options_.saveDir.empty()) {
        log_.line("replay: there is no data folder to save the replay in");
        return {};
    }
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    std::string path = options_.saveDir + "/replay-" + stamp + ".rep";
    std::string why;
    if (!writeWhole(path, *text, why)) {
        log_.line("replay: " + why);
        return {};
    }
    log_.line("replay: the last day saved to " + path);
    return path;
}

void Session::finishRecording() {
    if (recorder_) recorder_->finishUnfinished();
}

// In the language the game's labels show: the language rule over the device's language and the
// player's stored choice.
void Session::showNoticeText() {
    core::Object* notice = notice_.get();
    if (!notice || !notice->label()) return;
    const int device = frontend::isKoreanDevice(options_.language) ? 0 : 1;
    const std::optional<frontend::Language> shown =
        frontend::byRule(device, save::read(*prefs_, save::kLanguage));
    const bool korean = shown ? *shown == frontend::Language::Korean : device == 0;
    std::string text = savingOffNotice(savingOff_, korean);
    if (notice->label()->text != text) notice->label()->setText(std::move(text));
}

// Every kind of record shares one bounded wait: what is still unsaved when it is over is named
// in the log by the preferences and the services as they close, without waiting again.
void Session::flush() {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point until = Clock::now() + kExitLockWait;
    auto waitLeft = [&] {
        return std::max(std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()),
                        std::chrono::milliseconds(0));
    };
    storage_->setLockWait(waitLeft());
    if (prefs_) prefs_->flush();
    storage_->setLockWait(waitLeft());
    if (services_) services_->flush();
    storage_->setLockWait(std::chrono::milliseconds(0));
}

}  // namespace app
