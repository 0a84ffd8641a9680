// The game's program with the probe components in place of the game's: the script driver's
// own end-to-end tests run it on the probe scene in tests/data.
#include <iostream>
#include <string>
#include <vector>

#include "app/driver/program.h"
#include "app/options.h"
#include "tests/probe/probe_components.h"

int main(int argc, char** argv) {
    const std::string name = "studyroom_probe";
    app::Options defaults;
    defaults.scene = "Probe";
    defaults.stageScene = "Probe";
    // The probe's days are stage 1 unless --stage says otherwise.
    defaults.stage = 1;
    app::ParsedOptions parsed = app::parseOptions(std::vector<std::string>(argv + 1, argv + argc),
                                                  app::Environment::process(), defaults);
    if (parsed.outcome == app::ParsedOptions::Outcome::Help) {
        std::cout << app::usage(name, defaults);
        return 0;
    }
    if (parsed.outcome == app::ParsedOptions::Outcome::Error) {
        std::cerr << name << ": " << parsed.error << " (" << name << " --help lists the flags)\n";
        return 2;
    }
    app::ProgramSetup setup;
    setup.name = name;
    setup.gameData = STUDYROOM_PROBE_DATA_DIR;
    setup.registerTypes = probe::registerProbe;
    return app::runProgram(parsed.options, setup, std::cout, std::cerr);
}
