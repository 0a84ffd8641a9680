// The window on a session that was made before it: the window's sound and screen take the
// place of the headless ones before the first scene loads.
#ifdef STUDYROOM_HAVE_SDL

#include "app/window_session.h"

#include <iostream>
#include <optional>
#include <string>

#include "app/options.h"
#include "app/session/board_watch.h"
#include "app/session/playback.h"
#include "app/session/session.h"
#include "core/scene_loader.h"
#include "platform/sdl/window_app.h"
#include "replay/format.h"

namespace app {

int runWindow(Session& session, const Options& options) {
    using platform::sdl::WindowApp;
    using platform::sdl::WindowConfig;
    WindowConfig config;
    config.gameData = session.options().gameData;
    config.screenshotDir = session.options().saveDir;
    WindowApp window(config, session.log());
    if (!window.open()) {
        std::cerr << "studyroom: cannot open the window (the log above says why)\n";
        return 1;
    }
    core::Engine& engine = session.engine();
    engine.setAudio(window.audio());
    engine.setDisplay(window.display());
    int status = 1;
    replay::ReadResult recorded;
    std::optional<Playback> playback;
    if (!options.replay.empty()) {
        recorded = replay::readReplayFile(options.replay);
        std::string why = recorded.replay ? replay::checkVersion(*recorded.replay) : recorded.error;
        if (!why.empty()) {
            std::cerr << "studyroom: refused: " << why << '\n';
            return recorded.replay ? 1 : 2;
        }
        playback.emplace(session, *recorded.replay);
        WindowApp::Playback hooks;
        hooks.engine = [&engine] { return &engine; };
        hooks.advance = [&playback](double seconds) { playback->advance(seconds); };
        hooks.key = [&playback](const std::string& key) { playback->key(key); };
        hooks.press = [&playback](float x, float y) { playback->press({x, y}); };
        window.setPlayback(std::move(hooks));
    }
    // A verified day selected on the online board plays back beside the player's session.
    std::optional<BoardWatch> watch;
    if (!playback && session.online()) {
        watch.emplace(session);
        WindowApp::Playback hooks;
        hooks.engine = [&watch, &engine]() -> core::Engine* {
            core::Engine& shown = watch->shown();
            return &shown == &engine ? nullptr : &shown;
        };
        hooks.advance = [&watch](double seconds) { watch->advance(seconds); };
        hooks.key = [&watch](const std::string& key) { watch->key(key); };
        hooks.press = [&watch](float x, float y) { watch->press({x, y}); };
        window.setPlayback(std::move(hooks));
    }
    // R keeps the last day's replay as a file in the data folder.
    window.setOtherKeys([&session](const std::string& key) {
        if (key == "R") session.saveLatestReplay();
    });
    try {
        if (playback) {
            if (std::string why = playback->start(); !why.empty()) {
                std::cerr << "studyroom: refused: " << why << '\n';
                return 1;
            }
        } else {
            engine.loadSceneNow(options.scene);
        }
        status = window.run(engine);
        if (status == 0 && playback && playback->finished() && !playback->matched()) status = 3;
    } catch (const core::SceneError& e) {
        std::cerr << "studyroom: cannot load the scene:\n";
        for (const auto& f : e.faults())
            std::cerr << "  " << f << '\n';
    }
    // The day under way is recorded as it stood when the window closed, then the scene goes
    // before the window that plays and draws it.
    watch.reset();
    session.finishRecording();
    engine.shutdown();
    engine.setAudio(session.recording());
    engine.setDisplay(session.fixedDisplay());
    return status;
}

}  // namespace app

#endif
