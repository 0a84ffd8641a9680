#include "platform/sdl/synthetic_events.h"

#include <sstream>

namespace platform::sdl {

namespace {

std::string trim(const std::string& s) {
    auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    auto e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

bool validKey(const std::string& k) {
    for (const char* name :
         {"S", "M", "F11", "Escape", "Space", "Enter", "Right", "1", "2", "4", "8"})
        if (k == name) return true;
    return false;
}

}  // namespace

ParsedSteps parseSyntheticSteps(const std::string& text) {
    ParsedSteps out;
    std::stringstream all(text);
    std::string part;
    while (std::getline(all, part, ';')) {
        part = trim(part);
        if (part.empty()) continue;
        std::istringstream in(part);
        std::string word;
        in >> word;
        SyntheticStep s;
        bool ok = true;
        if (word == "wait") {
            s.kind = SyntheticStep::Wait;
            ok = static_cast<bool>(in >> s.a) && s.a >= 0;
        } else if (word == "click") {
            s.kind = SyntheticStep::Click;
            ok = static_cast<bool>(in >> s.a >> s.b);
        } else if (word == "resize") {
            s.kind = SyntheticStep::Resize;
            ok = static_cast<bool>(in >> s.a >> s.b) && s.a > 0 && s.b > 0;
        } else if (word == "key") {
            s.kind = SyntheticStep::Key;
            ok = static_cast<bool>(in >> s.text) && validKey(s.text);
        } else if (word == "shot") {
            s.kind = SyntheticStep::Shot;
            ok = static_cast<bool>(in >> s.text);
        } else if (word == "quit") {
            s.kind = SyntheticStep::Quit;
        } else {
            ok = false;
        }
        std::string rest;
        if (ok && (in >> rest)) ok = false;
        if (!ok) {
            out.error = "window events: cannot read '" + part + "'";
            out.steps.clear();
            return out;
        }
        out.steps.push_back(std::move(s));
    }
    return out;
}

std::vector<SyntheticStep> SyntheticInput::due() {
    std::vector<SyntheticStep> now;
    if (waiting_ > 0) {
        --waiting_;
        if (waiting_ > 0) return now;
    }
    while (next_ < steps_.size()) {
        const SyntheticStep& s = steps_[next_++];
        if (s.kind == SyntheticStep::Wait) {
            waiting_ = s.a;
            if (waiting_ > 0) break;
            continue;
        }
        now.push_back(s);
        // The picture is of this frame, so what follows waits for the next one.
        if (s.kind == SyntheticStep::Shot) break;
    }
    return now;
}

}  // namespace platform::sdl
