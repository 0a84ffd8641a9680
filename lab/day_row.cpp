#include "lab/day_row.h"

#include <cstdio>
#include <sstream>

namespace lab {

namespace {

std::string real(const std::optional<double>& v) {
    if (!v) return {};
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.4f", *v);
    std::string s = buf;
    return s == "-0.0000" ? "0.0000" : s;
}

// Quoted when it holds a comma or a quote, so a cause or a clock face can be any text.
std::string field(const std::string& s) {
    if (s.find_first_of(",\"\n") == std::string::npos) return s;
    std::string q = "\"";
    for (char c : s) {
        if (c == '"') q += '"';
        q += c == '\n' ? ' ' : c;
    }
    return q + '"';
}

std::vector<std::string> split(const std::string& line) {
    std::vector<std::string> out;
    std::string cur;
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
                cur += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                cur += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            out.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    out.push_back(cur);
    return out;
}

}  // namespace

std::string daysHeader() {
    return "stage,policy,seed,outcome,cause,clock,score,stress,hunger,anger,laughter,frames";
}

std::string dayRow(const DayResult& r) {
    std::ostringstream o;
    o << r.plan.stage << ',' << r.plan.policy << ',' << r.plan.seed << ',' << r.outcome << ','
      << field(r.cause) << ',' << field(r.clock) << ',';
    if (r.score) o << *r.score;
    o << ',' << real(r.stress) << ',' << real(r.hunger) << ',' << real(r.anger) << ','
      << real(r.laugh) << ',' << r.frames;
    return o.str();
}

std::optional<DayRow> parseDayRow(const std::string& line) {
    const std::vector<std::string> f = split(line);
    if (f.size() != 12) return std::nullopt;
    try {
        DayRow r;
        std::size_t used = 0;
        r.stage = std::stoi(f[0], &used);
        if (used != f[0].size()) return std::nullopt;
        r.policy = f[1];
        r.seed = std::stoull(f[2], &used);
        if (used != f[2].size()) return std::nullopt;
        r.outcome = f[3];
        r.cause = f[4];
        r.clock = f[5];
        if (!f[6].empty()) r.score = std::stoll(f[6]);
        return r;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::optional<int> clockHour(const std::string& face) {
    std::size_t i = 0;
    while (i < face.size() && face[i] == ' ')
        ++i;
    int h = 0;
    std::size_t digits = 0;
    while (i < face.size() && face[i] >= '0' && face[i] <= '9' && digits < 6) {
        h = h * 10 + (face[i] - '0');
        ++i;
        ++digits;
    }
    if (digits == 0) return std::nullopt;
    return h;
}

}  // namespace lab
