#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/options.h"
#include "app/session/replay_shelf.h"
#include "app/session/term_signal.h"
#include "core/display.h"
#include "core/engine.h"
#include "core/log.h"
#include "core/prefs.h"
#include "core/ref.h"
#include "core/registry.h"
#include "core/scene_library.h"
#include "core/storage.h"
#include "platform/headless/recording_audio.h"
#include "platform/synth/sound_bank.h"
#include "replay/recorder.h"
#include "services/game_services.h"
#include "services/services_overlay.h"

namespace game {
struct StageTable;
}
namespace services {
class OnlineGameServices;
}

namespace app {

struct SessionOptions {
    std::string gameData;  // the game's data/ folder
    std::string saveDir;   // the player's data folder; empty keeps everything in memory
    // Why saveDir is empty when the player did not ask for that: the game then says, in the
    // log and on screen, that progress will not be saved.
    std::string noSaveDir;
    std::uint64_t seed = 1;
    std::string language = "en";  // the device's system language
    double step = 1.0 / 60.0;     // headless frame time
    bool echoLog = true;          // diagnostic log to stderr as well
    int screenWidth = 1920, screenHeight = 1080;
    // Registers every component type scenes may name.
    std::function<void(core::Registry&)> registerTypes;
    // Sound backend; headless records.
    core::AudioBackend* audio = nullptr;
    // The recorded sound's clip lengths come from the recipes; a front end that always sets a
    // sound of its own (the page) skips reading them, a good part of its start-up.
    bool recipeLengths = true;
    core::Display* display = nullptr;
    // The sound recipes already read from gameData, for a program that starts many sessions on
    // the same data (the balance lab); null reads them here.
    std::shared_ptr<const synth::SoundBank> soundBank;
    // The stage table already read from gameData, likewise; null reads gameData's stages.json.
    std::shared_ptr<const game::StageTable> stageTable;
    // The scenes of gameData already read, likewise; null reads each scene's file as it loads.
    std::shared_ptr<const core::SceneLibrary> scenes;
    // Opens the player's store in saveDir; empty: the build's own (SQLite on the desktop, a
    // folder of files in the node build). The page brings the browser's storage this way.
    std::function<std::unique_ptr<core::Storage>(const std::string& saveDir, core::Log&)> openStore;
    // Every day is recorded; with a path each one is also written there when it ends (FILE,
    // FILE-2, ...), and at exit the day under way.
    std::string recordPath;
    // Where a recorded day's file goes instead of the disk, by its name (the page offers it as
    // a download); none: written to the file.
    std::function<void(const std::string& name, const std::string& text)> writeDay;
    // The store keeps the last days' replays (a re-play of a day for checking keeps none).
    bool keepReplays = true;
    // The online game service's address; "" takes the services file's default, "none" plays on
    // the device's own service only.
    std::string service;
    // The stage the session starts with (--stage); the menu may pick another later.
    std::optional<int> stage;
};

// What the flags say about the session, the same for every front end (the desktop program, the
// node program, the page): its seed, device language, step, screen, player's folder and the
// stage it starts with. The caller adds the game's data and types, and its own store or display.
SessionOptions sessionOptionsOf(const Options& o);

// Everything one run of the game needs, wired together: log, store, services, registry and
// engine. The window and the script driver both start from here.
class Session {
  public:
    // Throws core::ConfigError for a broken services file or stage table.
    explicit Session(SessionOptions options);
    ~Session();

    core::Engine& engine() { return *engine_; }
    core::Prefs& prefs() { return *prefs_; }
    // The device's own service, which keeps this device's board even beside an online one.
    core::LocalGameServices& services() { return *services_; }
    // The service the game talks to: the online one when an address was given.
    core::GameServicesClient& client();
    // nullptr when the game plays on the device's own service only.
    services::OnlineGameServices* online() { return online_.get(); }
    core::ServicesOverlay& overlay() { return *overlay_; }
    core::Log& log() { return log_; }
    core::Registry& registry() { return registry_; }
    platform::RecordingAudio& recording() { return recording_; }
    core::FixedDisplay& fixedDisplay() { return fixedDisplay_; }
    const SessionOptions& options() const { return options_; }
    // The sound recipes this session read (null when it read none), for a session beside it.
    std::shared_ptr<const synth::SoundBank> soundBank() const { return sounds_; }
    bool savesToDisk() const { return !storage_->inMemory(); }
    // Why progress is not being saved this session ("" when it is, or memory was asked for);
    // shown on screen for the whole session.
    const std::string& savingOff() const { return savingOff_; }
    static constexpr const char* kNoticeName = "SaveNotice";

    // One headless frame of the configured step.
    void step() { engine_->step(options_.step); }
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            step();
    }
    // Writes what is pending, waiting a bounded time for another program that holds the store
    // (the exit).
    void flush();
    replay::Recorder& recorder() { return *recorder_; }
    // The day under way ends as unfinished and is written (exit, a signal).
    void finishRecording();
    ReplayShelf& replays() { return *shelf_; }
    // The last day's replay as a file in the player's data folder (the window's R key): its
    // path, or "" when there is no day yet or no folder (the log says why).
    std::string saveLatestReplay();
    // A recorded day is about to be played: it keeps the seed it was recorded on.
    void setPlayingBack() { playingBack_ = true; }
    // While held (the page, until its first picture is out), the end of a frame neither writes
    // the preferences nor lets the services send: what is pending waits in memory, and goes
    // at the first frame after the hold ends (or at the exit's flush).
    void holdWrites(bool held) { writesHeld_ = held; }

  private:
    void chooseDaySeed();
    void showSavingOff();
    void showNoticeText();

    SessionOptions options_;
    core::Log log_;
    std::unique_ptr<core::Storage> storage_;
    std::string savingOff_;
    std::unique_ptr<core::Prefs> prefs_;
    std::unique_ptr<core::LocalGameServices> services_;
    std::unique_ptr<services::OnlineGameServices> online_;
    core::Registry registry_;
    std::shared_ptr<const synth::SoundBank> sounds_;  // clip lengths for the headless sound
    platform::RecordingAudio recording_;
    core::FixedDisplay fixedDisplay_;
    std::unique_ptr<core::Engine> engine_;
    std::unique_ptr<core::ServicesOverlay> overlay_;
    std::unique_ptr<ReplayShelf> shelf_;
    std::unique_ptr<replay::Recorder> recorder_;
    int daysRecorded_ = 0;
    // Held while days are written to a file: a termination request then first writes the day
    // under way and the store.
    std::optional<TermSignal> term_;
    core::Ref<core::Object> notice_;
    bool playingBack_ = false;
    bool writesHeld_ = false;
};

}  // namespace app
