#include "app/driver/program.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <system_error>

#include "app/driver/script_driver.h"
#include "app/options.h"
#include "app/session/session.h"
#include "core/config_error.h"
#include "core/scene_loader.h"

namespace app {

namespace {

SessionOptions sessionOptions(const Options& o, const ProgramSetup& setup) {
    SessionOptions s = sessionOptionsOf(o);
    s.gameData = setup.gameData;
    s.registerTypes = setup.registerTypes;
    s.service = o.service;
    return s;
}

int runHeadless(Session& session, const Options& o, std::ostream& out, std::ostream& err,
                const std::string& name) {
    try {
        session.engine().loadSceneNow(o.scene);
    } catch (const core::SceneError& e) {
        err << name << ": cannot load the first scene '" << o.scene << "':\n";
        for (auto& f : e.faults())
            err << "  " << f << '\n';
        return 1;
    }
    if (o.script.empty()) {
        for (long long i = 0; i < o.frames.value_or(0); ++i)
            session.step();
        return 0;
    }
    if (o.script == "-") return runScript(session, std::cin, out, err, "<stdin>");
    std::error_code ec;
    std::ifstream in(o.script);
    if (!in || std::filesystem::is_directory(o.script, ec)) {
        err << name << ": cannot read the script " << o.script << '\n';
        return 2;
    }
    return runScript(session, in, out, err, o.script);
}

}  // namespace

int runProgram(const Options& o, const ProgramSetup& setup, std::ostream& out, std::ostream& err) {
    if (setup.checkGameData) {
        std::vector<std::string> faults = setup.checkGameData(setup.gameData);
        if (!faults.empty()) {
            err << setup.name << ": cannot start, the game's data is broken:\n";
            for (const std::string& f : faults)
                err << "  " << f << '\n';
            return 1;
        }
    }
    std::unique_ptr<Session> session;
    try {
        session = std::make_unique<Session>(sessionOptions(o, setup));
    } catch (const core::ConfigError& e) {
        err << setup.name << ": " << e.what() << '\n';
        return 1;
    }
    if (o.seedFromTime)
        session->log().line("seed " + std::to_string(o.seed) + " (from the clock; --seed " +
                            std::to_string(o.seed) + " replays this run)");
    if (!o.headless) {
        if (setup.runWindow) return setup.runWindow(*session, o);
        err << setup.name << ": this build has no window; run it with --headless --script FILE "
            << "(or --headless --frames N)\n";
        return 1;
    }
    if (setup.renderScreenshot) {
        core::FixedDisplay& screen = session->fixedDisplay();
        core::Engine& engine = session->engine();
        screen.shooter = [&setup, &screen, &engine](const std::string& path, int scale) {
            return setup.renderScreenshot(engine, path, scale, screen.width(), screen.height());
        };
    }
    try {
        return runHeadless(*session, o, out, err, setup.name);
    } catch (const std::exception& e) {
        // The frames of --frames have no script to fail; the run still ends with a message.
        err << setup.name << ": the game stopped: " << e.what() << '\n';
        return 1;
    }
}

}  // namespace app
