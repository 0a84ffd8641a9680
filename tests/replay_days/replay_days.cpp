// Records test days: studyroom_replay_days FOLDER DAYS [FIRST_SEED]
//
// Plays DAYS days, one fresh session each, over the story stages 1 to 7 and the endless mode in
// turn, each with its own seed and a mistaken player (day_player.h), and writes each day's
// replay into FOLDER as day-STAGE-SEED. Another build of the game then plays the folder back
// (studyroom --headless --replay FOLDER) to show that every build decides a day alike.
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

#include "app/session/session.h"
#include "core/registry.h"
#include "game/register_game.h"
#include "replay/replay.h"
#include "tests/replay_days/day_player.h"

namespace {

constexpr int kStages[] = {1, 2, 3, 4, 5, 6, 7, 10};
// A day cut off here is kept as unfinished: ten minutes of play.
constexpr std::int64_t kLongestDay = 10 * 60 * 60;

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4) {
        std::cerr << "usage: " << argv[0] << " FOLDER DAYS [FIRST_SEED]\n";
        return 2;
    }
    const std::string folder = argv[1];
    const long days = std::strtol(argv[2], nullptr, 10);
    const long first = argc == 4 ? std::strtol(argv[3], nullptr, 10) : 1;
    if (days <= 0 || first < 0) {
        std::cerr << argv[0] << ": DAYS must be above 0 and FIRST_SEED at least 0\n";
        return 2;
    }
    std::filesystem::create_directories(folder);
    int endings[3] = {0, 0, 0};
    for (long d = 0; d < days; ++d) {
        const int stage = kStages[d % std::size(kStages)];
        const auto seed = static_cast<std::uint64_t>(first + d);
        app::SessionOptions o;
        o.gameData = STUDYROOM_SOURCE_DATA_DIR;
        o.seed = seed;
        o.echoLog = false;
        o.registerTypes = game::registerGame;
        o.recordPath = folder + "/day-" + std::to_string(stage) + "-" + std::to_string(seed);
        o.stage = stage;
        app::Session session(std::move(o));
        session.engine().loadSceneNow(replay::kDayScene);
        replay_days::DayPlayer player(session.engine(), seed);
        replay::Recorder& recorder = session.recorder();
        while (recorder.recording() && recorder.steps() < kLongestDay) {
            player.beforeFrame();
            session.step();
        }
        session.finishRecording();
        if (const replay::Replay* r = recorder.last())
            ++endings[static_cast<int>(r->outcome.ending)];
    }
    std::cout << days << " days recorded in " << folder << ": " << endings[0] << " ended, "
              << endings[1] << " left, " << endings[2] << " cut off\n";
    return 0;
}
