#include "app/driver/program.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <system_error>

#include "app/driver/script_driver.h"
#include "app/options.h"
#include "app/session/replay_day.h"
#include "app/session/session.h"
#include "core/config_error.h"
#include "core/scene_loader.h"
#include "replay/day_state.h"
#include "replay/format.h"
#include "services/service_default.h"

namespace app {

namespace {

SessionOptions sessionOptions(const Options& o, const ProgramSetup& setup) {
    SessionOptions s = sessionOptionsOf(o);
    s.gameData = setup.gameData;
    s.registerTypes = setup.registerTypes;
    s.recordPath = o.record;
    s.service = o.service;
    return s;
}

// One replay file checked: 0 when the day plays back to its recorded outcome, 3 when it does
// not, 2 for a file that is no readable replay, 1 for one this build cannot play.
int checkReplayFile(const std::string& path, const ProgramSetup& setup, std::ostream& out,
                    std::ostream& err, const std::string& prefix) {
    replay::ReadResult read = replay::readReplayFile(path);
    if (!read.replay) {
        err << setup.name << ": refused: " << read.error << '\n';
        return 2;
    }
    DayCheck check = replayDay(*read.replay, setup.gameData, setup.registerTypes);
    switch (check.verdict) {
        case DayCheck::Verdict::Refused:
            err << setup.name << ": refused: " << prefix << check.message << '\n';
            return 1;
        case DayCheck::Verdict::Matches:
            out << prefix << "matches: " << replay::describe(check.replayed) << '\n';
            return 0;
        case DayCheck::Verdict::Differs:
            out << prefix << "differs: " << replay::describe(check.replayed) << '\n'
                << check.message;
            return 3;
    }
    return 1;
}

// --headless --replay FILE, or a folder of them (each file in name order): a refusal decides
// the status before a difference does.
int checkReplay(const Options& o, const ProgramSetup& setup, std::ostream& out, std::ostream& err) {
    std::error_code ec;
    if (!std::filesystem::is_directory(o.replay, ec))
        return checkReplayFile(o.replay, setup, out, err, "");
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(o.replay, ec))
        if (entry.is_regular_file(ec)) files.push_back(entry.path().string());
    std::sort(files.begin(), files.end());
    int refused = 0, differs = 0, matches = 0, status = 0;
    for (const std::string& f : files) {
        int s = checkReplayFile(f, setup, out, err, f + ": ");
        if (s == 0) ++matches;
        if (s == 3) ++differs;
        if (s == 1 || s == 2) {
            ++refused;
            if (status == 0 || status == 3) status = s;
        } else if (s == 3 && status == 0) {
            status = 3;
        }
    }
    out << files.size() << " replays: " << matches << " match, " << differs << " differ, "
        << refused << " refused\n";
    return files.empty() ? 2 : status;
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
    if (o.headless && !o.replay.empty()) return checkReplay(o, setup, out, err);
    SessionOptions so = sessionOptions(o, setup);
    if (!o.replay.empty()) {
        // The window plays the day back on the device language and the step it was played on.
        replay::ReadResult read = replay::readReplayFile(o.replay);
        if (!read.replay) {
            err << setup.name << ": refused: " << read.error << '\n';
            return 2;
        }
        so.language = read.replay->language;
        so.step = read.replay->step;
        // The day puts back the stored values it began with: they are the recorded player's,
        // never written into this player's store.
        so.saveDir.clear();
        so.noSaveDir.clear();
        so.keepReplays = false;
        so.service = services::kNoService;
    }
    std::unique_ptr<Session> session;
    try {
        session = std::make_unique<Session>(std::move(so));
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
