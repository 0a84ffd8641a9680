// The balance lab: its statistics, its flags, its rows, and whole runs of the real program:
// the same seeds give the same files whatever the number of workers, every saved day plays the
// same through the script driver, and the comparison mode tells a harder table from noise.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "lab/day_row.h"
#include "lab/simulate_options.h"
#include "lab/stats.h"

namespace fs = std::filesystem;

namespace {

struct TempDir {
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "studyroom-lab-XXXXXX").string();
        path = mkdtemp(pattern.data());
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    fs::path path;
};

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct ProgramRun {
    int status = -1;
    std::string out, err;
};

// The program with these flags, its two streams caught in files (stderr is then no terminal);
// `fileLimit` bytes, when given, is the most any file it writes may hold.
ProgramRun run(const std::vector<std::string>& args, const fs::path& scratch,
               rlim_t fileLimit = 0) {
    const fs::path outPath = scratch / "stdout.txt", errPath = scratch / "stderr.txt";
    const pid_t pid = fork();
    if (pid == 0) {
        if (fileLimit) {
            const rlimit limit{fileLimit, fileLimit};
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        const int o = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int e = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(o, 1);
        dup2(e, 2);
        std::vector<std::string> all{STUDYROOM_BINARY};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& a : all)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(STUDYROOM_BINARY, argv.data());
        _exit(127);
    }
    ProgramRun r;
    int status = 0;
    waitpid(pid, &status, 0);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = readFile(outPath);
    r.err = readFile(errPath);
    return r;
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> v;
    std::istringstream in(text);
    std::string l;
    while (std::getline(in, l))
        v.push_back(l);
    return v;
}

// Field i of a line of comma-separated plain fields.
std::string column(const std::string& line, std::size_t i) {
    std::istringstream in(line);
    std::string f;
    for (std::size_t k = 0; k <= i; ++k)
        if (!std::getline(in, f, ',')) return "(none)";
    return f;
}

}  // namespace

TEST(LabStatsTest, WilsonIntervalsOfKnownRates) {
    struct Case {
        long k, n;
        double low, high;
    };
    const Case cases[] = {
        {0, 12, 0.0, 0.2425},    {12, 12, 0.7575, 1.0},       {6, 12, 0.2538, 0.7462},
        {3, 12, 0.0893, 0.5323}, {500, 1000, 0.4691, 0.5309}, {0, 0, 0.0, 1.0},
    };
    for (const Case& c : cases) {
        const lab::Interval i = lab::wilson(c.k, c.n);
        EXPECT_NEAR(i.low, c.low, 5e-4) << c.k << " of " << c.n;
        EXPECT_NEAR(i.high, c.high, 5e-4) << c.k << " of " << c.n;
    }
}

TEST(LabStatsTest, TwoRatesAreBeyondTheNoiseOnlyWhenTheTestSaysSo) {
    struct Case {
        long ka, na, kb, nb;
        double difference, p;
        bool beyond;
    };
    const Case cases[] = {
        {50, 100, 50, 100, 0.0, 1.0, false},     {12, 12, 0, 12, -1.0, 9.634e-7, true},
        {6, 12, 7, 12, 1.0 / 12, 0.6831, false}, {500, 1000, 550, 1000, 0.05, 0.0253, true},
        {0, 12, 0, 12, 0.0, 1.0, false},  // no spread at all: nothing to find
    };
    for (const Case& c : cases) {
        const lab::RateDifference d = lab::compareRates(c.ka, c.na, c.kb, c.nb);
        EXPECT_NEAR(d.difference, c.difference, 1e-9) << c.ka << "/" << c.na << " " << c.kb;
        EXPECT_NEAR(d.p, c.p, c.p * 0.01 + 1e-7) << c.ka << "/" << c.na << " " << c.kb;
        EXPECT_EQ(d.beyondNoise(), c.beyond) << c.ka << "/" << c.na << " " << c.kb;
    }
}

TEST(LabStatsTest, MeansOfScoresAreComparedWithTheirSpread) {
    const std::vector<long long> a{100, 110, 90, 105, 95}, same{100, 110, 90, 105, 95};
    const std::vector<long long> lower{60, 70, 50, 65, 55}, one{10};
    const lab::MeanDifference d = lab::compareMeans(a, lower);
    EXPECT_NEAR(d.meanA, 100, 1e-9);
    EXPECT_NEAR(d.difference, -40, 1e-9);
    EXPECT_NEAR(d.z, -40 / std::sqrt(62.5 / 5 * 2), 1e-9);
    EXPECT_TRUE(d.beyondNoise());
    EXPECT_FALSE(lab::compareMeans(a, same).beyondNoise());
    EXPECT_NEAR(lab::compareMeans(a, same).p, 1.0, 1e-12);
    // One score has no spread to measure against.
    EXPECT_FALSE(lab::compareMeans(a, one).beyondNoise());
}

TEST(LabOptionsTest, BadFlagsAreRefusedWithAReason) {
    struct Case {
        std::vector<std::string> args;
        const char* why;
    };
    const Case cases[] = {
        {{"--out", "x"}, "needs --days"},
        {{"--days", "3"}, "needs --out"},
        {{"--days", "0", "--out", "x"}, "--days"},
        {{"--days", "3x", "--out", "x"}, "--days"},
        {{"--days", "3", "--out", "x", "--stages", "1,8"}, "'8' is no stage"},
        {{"--days", "3", "--out", "x", "--stages", ""}, "names no stage"},
        {{"--days", "3", "--out", "x", "--policies", "careful,lucky"}, "'lucky'"},
        {{"--days", "3", "--out", "x", "--jobs", "0"}, "--jobs"},
        {{"--days", "3", "--out", "x", "--data"}, "--data"},
        {{"--days", "3", "--out", "x", "--fast"}, "'--fast'"},
        {{"--days", "3", "--out", "x", "--scripts", "some"}, "--scripts takes all, lost or clear"},
        {{"--days", "3", "--out", "x", "--replays"}, "--replays takes all, lost or clear"},
    };
    for (const Case& c : cases) {
        const lab::ParsedSimulate p = lab::parseSimulate(c.args);
        EXPECT_FALSE(p.ok) << c.why;
        EXPECT_NE(p.error.find(c.why), std::string::npos) << p.error;
    }
    const lab::ParsedSimulate p =
        lab::parseSimulate({"--simulate", "--days", "5", "--out", "o", "--stages", "10,2,2"});
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_EQ(p.options.stages, (std::vector<int>{10, 2}));
    EXPECT_EQ(p.options.policies,
              (std::vector<std::string>{"careful", "slow", "greedy", "random"}));
}

TEST(LabRowsTest, ADayReadsBackFromItsRowWhateverItsTexts) {
    lab::DayResult r;
    r.plan = {10, "greedy", 123456789012ull};
    r.outcome = "lost";
    r.cause = "odd, \"quoted\" cause";
    r.clock = "3 : 07";
    r.score = 187;
    r.stress = 10.02501;
    r.hunger = -0.00001;
    r.frames = 11342;
    const std::string row = lab::dayRow(r);
    EXPECT_NE(row.find(",0.0000,"), std::string::npos) << "no negative zero: " << row;
    const auto back = lab::parseDayRow(row);
    ASSERT_TRUE(back) << row;
    EXPECT_EQ(back->stage, 10);
    EXPECT_EQ(back->policy, "greedy");
    EXPECT_EQ(back->seed, 123456789012ull);
    EXPECT_EQ(back->cause, r.cause);
    EXPECT_EQ(back->clock, "3 : 07");
    EXPECT_EQ(back->score, 187);
    EXPECT_FALSE(lab::parseDayRow("stage,policy,seed"));
    EXPECT_FALSE(lab::parseDayRow(lab::daysHeader()));

    const std::pair<const char*, std::optional<int>> faces[] = {
        {"9 : 00", 9},   {"23 : 50", 23},    {"24 : 00", 24},
        {"12 : 05", 12}, {"", std::nullopt}, {"-- : --", std::nullopt}};
    for (const auto& [face, hour] : faces)
        EXPECT_EQ(lab::clockHour(face), hour) << face;
}

TEST(LabRunTest, TheSameSeedsGiveTheSameFilesWhateverTheWorkers) {
    TempDir t;
    const std::vector<std::string> base{"--simulate", "--days",       "3", "--stages",
                                        "1,3,10",     "--first-seed", "40"};
    auto with = [&](const std::string& out, const std::string& jobs) {
        std::vector<std::string> a = base;
        a.insert(a.end(), {"--out", (t.path / out).string(), "--jobs", jobs});
        return a;
    };
    // A day saved by an earlier run in the same folder does not pass for one of this run's.
    fs::create_directories(t.path / "one" / "days");
    std::ofstream(t.path / "one" / "days" / "stage1-careful-40.txt") << "frames 1\n";
    std::vector<std::string> oneArgs = with("one", "1");
    oneArgs.insert(oneArgs.end(), {"--scripts", "lost"});
    const ProgramRun one = run(oneArgs, t.path);
    ASSERT_EQ(one.status, 0) << one.err;
    const ProgramRun three = run(with("three", "3"), t.path);
    ASSERT_EQ(three.status, 0) << three.err;
    for (const char* f : {"days.csv", "summary.csv", "plots/clear_rate.svg", "plots/loss_hours.svg",
                          "plots/endless_scores.svg"})
        EXPECT_EQ(readFile(t.path / "one" / f), readFile(t.path / "three" / f)) << f;

    // Sorted by stage, player and seed; every day there; a lost day says why.
    const std::vector<std::string> days = lines(readFile(t.path / "one" / "days.csv"));
    ASSERT_EQ(days.size(), 1u + 3 * 4 * 3);
    EXPECT_EQ(days[0], lab::daysHeader());
    EXPECT_EQ(days[1].rfind("1,careful,40,", 0), 0u) << days[1];
    EXPECT_EQ(days[3].rfind("1,careful,42,", 0), 0u) << days[3];
    EXPECT_EQ(days[4].rfind("1,slow,40,", 0), 0u) << days[4];
    EXPECT_EQ(days.back().rfind("10,random,42,", 0), 0u) << days.back();
    int cleared = 0, lost = 0;
    for (std::size_t i = 1; i < days.size(); ++i) {
        const auto d = lab::parseDayRow(days[i]);
        ASSERT_TRUE(d) << days[i];
        // Saving the lost days as scripts saved those and no others.
        const fs::path script = t.path / "one" / "days" /
                                ("stage" + std::to_string(d->stage) + "-" + d->policy + "-" +
                                 std::to_string(d->seed) + ".txt");
        EXPECT_EQ(fs::exists(script), d->outcome == "lost") << days[i];
        if (d->outcome == "clear") ++cleared;
        if (d->outcome == "lost") {
            ++lost;
            EXPECT_FALSE(d->cause.empty()) << days[i];
            EXPECT_NE(d->cause, "none") << days[i];
        }
        if (d->stage == 10) {
            EXPECT_EQ(d->outcome == "lost", d->score.has_value()) << days[i];
        }
    }
    EXPECT_FALSE(fs::exists(t.path / "one" / "days" / "stage1-careful-40.txt"));
    EXPECT_GT(cleared, 0);
    EXPECT_GT(lost, 0);

    // Piped, the progress comes as plain lines and the table at the end on standard output.
    EXPECT_EQ(one.err.find('\r'), std::string::npos);
    EXPECT_NE(one.err.find("simulate: 36/36 days"), std::string::npos) << one.err;
    EXPECT_NE(one.out.find("endless"), std::string::npos) << one.out;
    EXPECT_NE(readFile(t.path / "one" / "summary.csv").find("1,careful,clear_rate_low95,,"),
              std::string::npos);
}

TEST(LabRunTest, EverySavedDayPlaysTheSameThroughTheScriptDriver) {
    TempDir t;
    const fs::path out = t.path / "run";
    const ProgramRun sim = run({"--simulate", "--days", "2", "--stages", "2,5,10", "--out",
                                out.string(), "--scripts", "all", "--first-seed", "7"},
                               t.path);
    ASSERT_EQ(sim.status, 0) << sim.err;
    const std::vector<std::string> days = lines(readFile(out / "days.csv"));
    ASSERT_EQ(days.size(), 1u + 3 * 4 * 2);
    for (std::size_t i = 1; i < days.size(); ++i) {
        const auto d = lab::parseDayRow(days[i]);
        ASSERT_TRUE(d);
        const fs::path script = out / "days" /
                                ("stage" + std::to_string(d->stage) + "-" + d->policy + "-" +
                                 std::to_string(d->seed) + ".txt");
        const std::string text = readFile(script);
        ASSERT_FALSE(text.empty()) << script;
        // The script checks the end the row reports: a change to either shows here.
        if (d->outcome == "clear") {
            EXPECT_NE(text.find("expect shown Canvas/ClearPanel"), std::string::npos);
        }
        if (d->outcome == "lost") {
            EXPECT_NE(text.find("expect shown Canvas/GameOver"), std::string::npos);
        }
        EXPECT_NE(text.find("= \"" + d->clock + "\""), std::string::npos) << script;
        const fs::path store = t.path / ("store" + std::to_string(i));
        fs::create_directories(store);
        const ProgramRun replay = run(
            {"--headless", "--seed", std::to_string(d->seed), "--stage", std::to_string(d->stage),
             "--data-dir", store.string(), "--script", script.string()},
            t.path);
        EXPECT_EQ(replay.status, 0) << days[i] << "\n" << replay.err;
    }
}

TEST(LabRunTest, TheChosenDaysAreSavedAsReplaysThatPlayBackToTheirEnd) {
    TempDir t;
    const fs::path out = t.path / "run";
    // A saved replay of an earlier run in the same folder must not pass for this run's.
    fs::create_directories(out / "replays");
    std::ofstream(out / "replays" / "stage1-careful-99.rep") << "old";
    const ProgramRun sim =
        run({"--simulate", "--days", "2", "--stages", "3,10", "--policies", "careful,random",
             "--out", out.string(), "--replays", "lost", "--first-seed", "4", "--cap", "300"},
            t.path);
    ASSERT_EQ(sim.status, 0) << sim.err;
    EXPECT_FALSE(fs::exists(out / "replays" / "stage1-careful-99.rep"));
    const std::vector<std::string> days = lines(readFile(out / "days.csv"));
    ASSERT_EQ(days.size(), 1u + 2 * 2 * 2);
    int lost = 0, kept = 0;
    for (std::size_t i = 1; i < days.size(); ++i) {
        const auto d = lab::parseDayRow(days[i]);
        ASSERT_TRUE(d);
        const fs::path rep = out / "replays" /
                             ("stage" + std::to_string(d->stage) + "-" + d->policy + "-" +
                              std::to_string(d->seed) + ".rep");
        EXPECT_EQ(fs::exists(rep), d->outcome == "lost") << days[i];
        if (d->outcome == "lost") ++lost;
        if (!fs::exists(rep)) continue;
        ++kept;
        const ProgramRun back = run({"--headless", "--replay", rep.string()}, t.path);
        EXPECT_EQ(back.status, 0) << days[i] << "\n" << back.out << back.err;
    }
    // The random presser loses both of its days on stage 3 and in the endless mode.
    EXPECT_GE(lost, 4);
    EXPECT_EQ(kept, lost);
}

TEST(LabRunTest, TheComparisonTellsAHarderTableFromNoise) {
    TempDir t;
    // The day's scene with a boy who gets hungry five times as fast: no player clears stage 1.
    const fs::path scene = t.path / "InGame.json";
    {
        std::ifstream in(fs::path(STUDYROOM_SOURCE_DATA_DIR) / "scenes" / "InGame.json");
        nlohmann::json j = nlohmann::json::parse(in);
        bool found = false;
        std::function<void(nlohmann::json&)> walk = [&](nlohmann::json& o) {
            if (o.contains("components"))
                for (auto& c : o["components"])
                    if (c.value("type", "") == "Hungry") {
                        c["hungryTime"] = 1.0;
                        found = true;
                    }
            if (o.contains("children"))
                for (auto& ch : o["children"])
                    walk(ch);
        };
        for (auto& o : j["objects"])
            walk(o);
        ASSERT_TRUE(found);
        std::ofstream(scene) << j.dump(1);
    }
    const fs::path out = t.path / "cmp";
    const ProgramRun harder = run({"--simulate", "--days", "10", "--stages", "1,10", "--policies",
                                   "careful", "--out", out.string(), "--data", scene.string()},
                                  t.path);
    ASSERT_EQ(harder.status, 0) << harder.err;
    const std::vector<std::string> c = lines(readFile(out / "compare.csv"));
    ASSERT_EQ(c.size(), 3u);
    EXPECT_EQ(c[1].rfind("1,careful,10,10,0,1.0000,0.0000,-1.0000,", 0), 0u) << c[1];
    EXPECT_EQ(column(c[1], 10), "yes") << c[1];
    // Endless days are never cleared; their scores fall, and by more than chance would.
    EXPECT_EQ(c[2].rfind("10,careful,10,0,0,", 0), 0u) << c[2];
    EXPECT_EQ(column(c[2], 10), "no") << c[2];
    EXPECT_LT(std::stod(column(c[2], 13)), 0.0) << c[2];
    EXPECT_EQ(column(c[2], 15), "yes") << c[2];
    EXPECT_NE(readFile(out / "compare" / "days.csv").find("1,careful,1,lost,hunger,"),
              std::string::npos);

    // The game's own data against itself: the same days, no difference.
    const fs::path same = t.path / "same";
    const ProgramRun self = run({"--simulate", "--days", "4", "--stages", "1,3", "--out",
                                 same.string(), "--data", STUDYROOM_SOURCE_DATA_DIR},
                                t.path);
    ASSERT_EQ(self.status, 0) << self.err;
    EXPECT_EQ(readFile(same / "days.csv"), readFile(same / "compare" / "days.csv"));
    for (const std::string& l : lines(readFile(same / "compare.csv")))
        if (l.rfind("stage", 0) != 0) {
            EXPECT_EQ(column(l, 10), "no") << l;
        }
}

TEST(LabRunTest, BrokenInputIsRefusedAndNothingIsWrittenAsIfItWorked) {
    TempDir t;
    const ProgramRun noData = run({"--simulate", "--days", "2", "--stages", "1", "--out",
                                   (t.path / "a").string(), "--data", (t.path / "none").string()},
                                  t.path);
    EXPECT_EQ(noData.status, 1);
    EXPECT_NE(noData.err.find("neither a data folder nor a scene file"), std::string::npos)
        << noData.err;

    const fs::path broken = t.path / "InGame.json";
    std::ofstream(broken) << "{ \"objects\": [ { \"name\": \"Game\", \"components\": [ { \"type\": "
                             "\"NoSuchThing\" } ] } ] }";
    const fs::path out = t.path / "b";
    const ProgramRun bad = run({"--simulate", "--days", "2", "--stages", "1", "--policies",
                                "careful", "--out", out.string(), "--data", broken.string()},
                               t.path);
    EXPECT_EQ(bad.status, 1);
    EXPECT_NE(bad.err.find("the other data, stage 1, careful, seed 1: "), std::string::npos)
        << bad.err;
    EXPECT_NE(bad.err.find("(and 1 more days could not be played)"), std::string::npos) << bad.err;
    EXPECT_FALSE(fs::exists(out / "days.csv"));

    const ProgramRun flags =
        run({"--simulate", "--days", "2", "--out", "x", "--policies", "lucky"}, t.path);
    EXPECT_EQ(flags.status, 2);
    EXPECT_NE(flags.err.find("'lucky'"), std::string::npos);
}

// A worker's days share one process until one dies: here each day's replay outgrows the size a
// file may have, and the kernel ends the process (SIGXFSZ) as it writes it. The day is reported
// with its signal, and the day after it is still played, in a new process, and reported too.
TEST(LabRunTest, ADayWhoseProcessDiesIsReportedAndTheDaysAfterItArePlayed) {
    TempDir t;
    const fs::path out = t.path / "dies";
    const ProgramRun r = run({"--simulate", "--days", "2", "--stages", "1", "--policies", "careful",
                              "--jobs", "1", "--replays", "all", "--out", out.string()},
                             t.path, 4096);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("stage 1, careful, seed 1: the day's process died of signal " +
                         std::to_string(SIGXFSZ)),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("(and 1 more days could not be played)"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(out / "days.csv"));
}
