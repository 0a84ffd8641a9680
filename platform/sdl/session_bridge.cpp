// The window on a session that was made before it: what the session's recording sound hears
// each frame is played through the window's sound, and its fixed screen follows the window's
// size, resolution requests and screenshots.
#include <iostream>
#include <string>

#include "app/options.h"
#include "app/session/session.h"
#include "core/scene_loader.h"
#include "platform/sdl/window_app.h"

namespace platform::sdl {

namespace {

void forwardRecordedSound(platform::RecordingAudio& heard, core::AudioBackend& out, double now) {
    using Kind = platform::RecordingAudio::Kind;
    out.update(now);
    for (const auto& e : heard.events()) {
        core::Clip clip{e.clip};
        switch (e.kind) {
            case Kind::OneShot:
                out.playOneShot(e.source, clip, e.volume);
                break;
            case Kind::Play:
                out.play(e.source, clip, e.volume, e.loop);
                break;
            case Kind::Stop:
                out.stop(e.source);
                break;
            case Kind::Pause:
                out.pause(e.source);
                break;
            case Kind::Volume:
                out.setVolume(e.source, e.volume);
                break;
        }
    }
    heard.clear();
}

}  // namespace

int runWindow(app::Session& session, const app::Options& options) {
    WindowConfig config;
    config.gameData = session.options().gameData;
    config.screenshotDir = session.options().saveDir;
    WindowApp window(config, session.log());
    if (!window.open()) {
        std::cerr << "studyroom: cannot open the window (the log above says why)\n";
        return 1;
    }
    core::AudioBackend& sound = window.audio();
    core::Display& screen = window.display();
    platform::RecordingAudio& heard = session.recording();
    core::FixedDisplay& fixed = session.fixedDisplay();
    heard.lengthOf = [&sound](core::Clip c) { return sound.clipSeconds(c); };
    fixed.setSize(screen.width(), screen.height());
    fixed.shooter = [&screen](const std::string& path, int scale) {
        return screen.screenshot(path, scale);
    };
    core::Engine& engine = session.engine();
    try {
        engine.loadSceneNow(options.scene);
    } catch (const core::SceneError& e) {
        std::cerr << "studyroom: cannot load the first scene '" << options.scene << "':\n";
        for (const auto& f : e.faults())
            std::cerr << "  " << f << '\n';
        return 1;
    }
    int requests = fixed.requests;
    window.setBeforeFrame([&] {
        fixed.setSize(screen.width(), screen.height());
        forwardRecordedSound(heard, sound, engine.preciseTime());
        if (fixed.requests != requests) {
            requests = fixed.requests;
            screen.requestResolution(fixed.requestedW, fixed.requestedH, fixed.requestedFull);
        }
    });
    int status = window.run(engine);
    // What the last frame asked for would only be cut off again by the window closing.
    heard.clear();
    heard.lengthOf = nullptr;
    fixed.shooter = nullptr;
    return status;
}

}  // namespace platform::sdl
