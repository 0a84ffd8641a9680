#include "lab/day_script.h"

#include <cstdio>
#include <sstream>

namespace lab {

namespace {

// Four decimals, as days.csv writes them; `=` in a script compares reals within 0.001.
std::string real(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.4f", v);
    return buf;
}

std::string quoted(const std::string& s) {
    std::string q = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') q += '\\';
        q += c;
    }
    return q + '"';
}

}  // namespace

std::string dayScript(const DayResult& r) {
    std::ostringstream o;
    o << "# The " << r.plan.policy << " player's day, stage " << r.plan.stage << ", seed "
      << r.plan.seed << ", as the balance lab played it.\n";
    o << "# args: --seed " << r.plan.seed << " --stage " << r.plan.stage << '\n';
    std::int64_t done = 0;
    for (const DayInput& in : r.inputs) {
        if (in.frame > done) o << "frames " << in.frame - done << '\n';
        done = in.frame;
        const bool touch = in.control == Control::Snack || in.control == Control::Mosquito ||
                           in.control == Control::Father;
        o << (touch ? "touch " : "click ") << Screen::path(in.control) << '\n';
    }
    if (r.frames > done) o << "frames " << r.frames - done << '\n';
    // What the player is shown: the clear panel, or Retry. (A cleared day hides its manager with
    // the rest of the day, and so may a day lost while the meal prompt is up.)
    if (r.outcome == "clear")
        o << "expect shown Canvas/ClearPanel\n";
    else if (r.outcome == "lost")
        o << "expect shown Canvas/GameOver\n";
    else
        o << "expect hidden Canvas/GameOver and hidden Canvas/ClearPanel\n";
    o << "expect text Canvas/HUD/ClockPanel/Time = " << quoted(r.clock) << '\n';
    if (r.score) o << "expect text Canvas/Score/Curr = \"" << *r.score << "\"\n";
    if (r.stress) o << "expect StressUI.StressNum = " << real(*r.stress) << '\n';
    if (r.hunger) o << "expect Hungry.hungryNum = " << real(*r.hunger) << '\n';
    if (r.anger) o << "expect Angry.angryNum = " << real(*r.anger) << '\n';
    if (r.laugh) o << "expect Laughing.laughingNum = " << real(*r.laugh) << '\n';
    if (!r.cause.empty() && r.managerShown)
        o << "expect GameManager.lossCause = " << r.cause << '\n';
    return o.str();
}

}  // namespace lab
