#include "app/driver/script_driver.h"

#include "app/driver/lexer.h"
#include "app/driver/malformed.h"
#include "app/driver/script_run.h"
#include "app/session/session.h"
#include "core/scene_loader.h"

namespace app {

namespace {

// Reads one line without its newline; false at the end of the input. A line that runs past
// kMaxScriptLine bytes sets tooLong and is not read further, so that a script that never ends
// a line (--script /dev/zero) cannot fill the memory.
bool readLine(std::istream& in, std::string& text, bool& tooLong) {
    text.clear();
    tooLong = false;
    std::streambuf* buf = in.rdbuf();
    if (!buf) return false;
    bool any = false;
    for (int c; (c = buf->sbumpc()) != std::char_traits<char>::eof();) {
        any = true;
        if (c == '\n') return true;
        if (text.size() == kMaxScriptLine) {
            tooLong = true;
            return true;
        }
        text.push_back(static_cast<char>(c));
    }
    return any;
}

}  // namespace

ParsedScript parseScript(std::istream& script, const ScriptContext& ctx) {
    ParsedScript p;
    std::string text;
    int number = 0;
    bool tooLong = false;
    while (readLine(script, text, tooLong)) {
        ++number;
        if (tooLong) {
            p.faults.push_back("line " + std::to_string(number) + ": longer than " +
                               std::to_string(kMaxScriptLine / (1024 * 1024)) +
                               " MiB; the script is not read any further");
            break;
        }
        if (!text.empty() && text.back() == '\r') text.pop_back();
        if (number == 1 && text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
        try {
            auto command = parseCommand(lexLine(text), ctx);
            if (command) p.lines.push_back({number, text, std::move(command)});
        } catch (const Malformed& m) {
            p.faults.push_back("line " + std::to_string(number) + ": " + m.what() + "\n    " +
                               text);
        }
    }
    return p;
}

namespace {

// Runs one command; a frame that throws fails the command instead of ending the program.
Outcome runGuarded(const Command& c, ScriptRun& run) {
    try {
        return c.run(run);
    } catch (const core::SceneError& e) {
        std::string m = "the game could not load a scene:";
        for (auto& f : e.faults())
            m += "\n    " + f;
        return Outcome::fail(m);
    } catch (const std::exception& e) {
        return Outcome::fail(std::string("the game stopped: ") + e.what());
    }
}

}  // namespace

int runScript(Session& session, std::istream& script, std::ostream& out, std::ostream& err,
              const std::string& scriptName) {
    std::string prefix = scriptName.empty() ? std::string() : scriptName + ": ";
    ScriptContext ctx{&session.registry(), session.options().gameData};
    ParsedScript parsed = parseScript(script, ctx);
    if (!parsed.faults.empty()) {
        for (auto& f : parsed.faults)
            err << prefix << f << '\n';
        err.flush();
        return 2;
    }
    ScriptRun run(session, out);
    for (auto& line : parsed.lines) {
        Outcome o = runGuarded(*line.command, run);
        if (!o.ok) {
            out.flush();
            err << prefix << "line " << line.number << ": " << o.message << '\n';
            err.flush();
            return 1;
        }
    }
    out.flush();
    return 0;
}

}  // namespace app
