/*
 * Turns the lines that pass time into commands and runs them by stepping the engine frame by
 * frame. Each parse function checks its tokens and throws Malformed before anything runs, so a
 * command object starts out with checked arguments. The run methods reach the game through
 * ScriptRun: r.frame() moves it on, and r.now() is the clock that wait and until measure against,
 * while settle is limited by the real clock.
 */
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "app/driver/command_parsers.h"
#include "app/driver/conditions.h"
#include "app/driver/malformed.h"
#include "app/driver/numbers.h"
#include "app/driver/script_run.h"
#include "core/engine.h"
#include "services/game_services.h"

namespace app {

namespace {

// The clock is a running sum of steps; a wait of 1 s at 1/60 s a frame is 60 frames even when
// the sum lands a hair below 1.
constexpr double kClockSlack = 1e-9;

// Only an unquoted word is read as a number, so a quoted one is refused just as a negative one is.
// The command name serves the message alone.
double seconds(const Token& t, const char* command) {
    auto v = t.kind == Token::Kind::Word ? parseDecimal(t.text) : std::nullopt;
    if (!v || *v < 0)
        throw Malformed(std::string(command) + " takes seconds from 0 up, not " + spell(t));
    return *v;
}

std::string secondsText(double s) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", s);
    return buf;
}

class Load : public Command {
  public:
    explicit Load(std::string scene) : scene_(std::move(scene)) {}
    Outcome run(ScriptRun& r) const override {
        r.engine().loadScene(scene_);
        r.frame();
        return {};
    }

  private:
    std::string scene_;
};

class Frames : public Command {
  public:
    explicit Frames(std::int64_t n) : n_(n) {}
    Outcome run(ScriptRun& r) const override {
        // A count of 0 is allowed and runs no frame.
        for (std::int64_t i = 0; i < n_; ++i)
            r.frame();
        return {};
    }

  private:
    std::int64_t n_;
};

class Wait : public Command {
  public:
    explicit Wait(double s) : s_(s) {}
    Outcome run(ScriptRun& r) const override {
        double start = r.now();
        // With s_ = 0 the test is 0 < -1e-9, false at once, so no frame runs. Frames are run
        // whole: at 0.1 s a frame, a wait of 0.25 s takes 3 of them and ends near 0.3.
        while (r.now() - start < s_ - kClockSlack)
            r.frame();
        return {};
    }

  private:
    double s_;
};

class Until : public Command {
  public:
    Until(Condition c, double s) : cond_(std::move(c)), s_(s) {}
    Outcome run(ScriptRun& r) const override {
        double start = r.now();
        while (true) {
            // The condition is tested before the time limit, so one that comes true on the last
            // frame still counts, and "within 0" is a single test with no frame run.
            Check c = cond_.check(r.engine());
            if (c.holds) return {};
            if (r.now() - start >= s_ - kClockSlack)
                return Outcome::fail("expected " + cond_.text + " within " + secondsText(s_) +
                                     " s but after " + secondsText(s_) + " s " + c.why);
            r.frame();
        }
    }

  private:
    Condition cond_;
    double s_;
};

// Real seconds, not the game's: the service answers in its own time.
constexpr std::chrono::seconds kSettleLimit{10};

class Settle : public Command {
  public:
    Outcome run(ScriptRun& r) const override {
        const auto start = std::chrono::steady_clock::now();
        // The loop tests at its end so that at least one frame runs before idle() is asked.
        do {
            r.frame();
            if (std::chrono::steady_clock::now() - start > kSettleLimit)
                return Outcome::fail(
                    "expected the game service to settle within 10 s of real "
                    "time, but a request or a report was still waiting");
            // Nothing to gain from racing the game's clock ahead of the network.
            if (!r.engine().services().idle())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        } while (!r.engine().services().idle());
        return {};
    }
};

}  // namespace

std::unique_ptr<Command> parseSettle(const std::vector<Token>& t, const ScriptContext&) {
    expectCount(t, 1, "settle");
    return std::make_unique<Settle>();
}

std::unique_ptr<Command> parseLoad(const std::vector<Token>& t, const ScriptContext& ctx) {
    expectCount(t, 2, "load SCENE");
    if (t[1].isOp()) throw Malformed("expected a scene name after load");
    if (!ctx.sceneExists(t[1].text))
        throw Malformed("the game has no scene named '" + t[1].text + "'");
    return std::make_unique<Load>(t[1].text);
}

std::unique_ptr<Command> parseFrames(const std::vector<Token>& t, const ScriptContext&) {
    expectCount(t, 2, "frames N");
    auto n = t[1].kind == Token::Kind::Word ? parseInteger(t[1].text) : std::nullopt;
    if (!n || *n < 0) throw Malformed("frames takes a whole number from 0 up, not " + spell(t[1]));
    return std::make_unique<Frames>(*n);
}

std::unique_ptr<Command> parseWait(const std::vector<Token>& t, const ScriptContext&) {
    expectCount(t, 2, "wait SECONDS");
    return std::make_unique<Wait>(seconds(t[1], "wait"));
}

std::unique_ptr<Command> parseUntil(const std::vector<Token>& t, const ScriptContext& ctx) {
    // The shortest form has 4 tokens: until, a one-token condition, within and the seconds.
    // "within" is looked for only in the place before the last token.
    if (t.size() < 4 || !t[t.size() - 2].isWord("within"))
        throw Malformed("expected until CONDITION within SECONDS");
    double s = seconds(t.back(), "within");
    return std::make_unique<Until>(parseCondition(t, 1, t.size() - 2, ctx), s);
}

}  // namespace app
