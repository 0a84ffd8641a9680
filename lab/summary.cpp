#include "lab/summary.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "rules/stage_numbers.h"

namespace lab {

namespace {

std::string fixed(double v, int decimals) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

long long percentile(const std::vector<long long>& sorted, double q) {
    if (sorted.empty()) return 0;
    const auto i = static_cast<std::size_t>(q * static_cast<double>(sorted.size() - 1) + 0.5);
    return sorted[std::min(i, sorted.size() - 1)];
}

}  // namespace

std::string stageLabel(int stage) {
    return stage == rules::kEndlessStage ? "endless" : std::to_string(stage);
}

const Group& Summary::at(int stage, const std::string& policy) const {
    for (const Group& g : groups)
        if (g.stage == stage && g.policy == policy) return g;
    throw std::out_of_range("no group for stage " + std::to_string(stage) + " and " + policy);
}

Summary summarize(const std::vector<DayRow>& days, const std::vector<int>& stages,
                  const std::vector<std::string>& policies) {
    Summary s;
    s.stages = stages;
    s.policies = policies;
    for (int st : stages)
        for (const std::string& p : policies) {
            Group g;
            g.stage = st;
            g.policy = p;
            s.groups.push_back(g);
        }
    for (const DayRow& d : days) {
        auto it = std::find_if(s.groups.begin(), s.groups.end(), [&](const Group& g) {
            return g.stage == d.stage && g.policy == d.policy;
        });
        if (it == s.groups.end()) continue;
        Group& g = *it;
        ++g.days;
        if (d.outcome == "clear") {
            ++g.cleared;
        } else if (d.outcome == "lost") {
            ++g.lost;
            ++g.causes[d.cause];
            if (auto h = clockHour(d.clock)) ++g.lossHours[*h];
            if (d.score) g.scores.push_back(*d.score);
        } else {
            ++g.timeouts;
        }
    }
    for (Group& g : s.groups)
        std::sort(g.scores.begin(), g.scores.end());
    return s;
}

void writeSummaryCsv(const Summary& s, std::ostream& out) {
    out << "stage,policy,measure,key,value\n";
    for (const Group& g : s.groups) {
        const std::string head = std::to_string(g.stage) + ',' + g.policy + ',';
        const Interval ci = g.clearInterval();
        out << head << "days,," << g.days << '\n';
        out << head << "cleared,," << g.cleared << '\n';
        out << head << "clear_rate,," << fixed(g.clearRate(), 4) << '\n';
        out << head << "clear_rate_low95,," << fixed(ci.low, 4) << '\n';
        out << head << "clear_rate_high95,," << fixed(ci.high, 4) << '\n';
        out << head << "lost,," << g.lost << '\n';
        if (g.timeouts) out << head << "timeouts,," << g.timeouts << '\n';
        for (const auto& [cause, n] : g.causes)
            out << head << "cause," << (cause.empty() ? "unknown" : cause) << ',' << n << '\n';
        for (const auto& [hour, n] : g.lossHours)
            out << head << (g.stage == rules::kEndlessStage ? "loss_minute," : "loss_hour,") << hour
                << ',' << n << '\n';
        if (!g.scores.empty()) {
            double sum = 0;
            for (long long v : g.scores)
                sum += static_cast<double>(v);
            out << head << "score,min," << g.scores.front() << '\n';
            out << head << "score,p10," << percentile(g.scores, 0.1) << '\n';
            out << head << "score,median," << percentile(g.scores, 0.5) << '\n';
            out << head << "score,p90," << percentile(g.scores, 0.9) << '\n';
            out << head << "score,max," << g.scores.back() << '\n';
            out << head << "score,mean," << fixed(sum / static_cast<double>(g.scores.size()), 1)
                << '\n';
        }
    }
}

void printTable(const Summary& s, std::ostream& out) {
    out << "clear rate (95 % interval), days per cell: "
        << (s.groups.empty() ? 0 : s.groups.front().days) << '\n';
    char buf[64];
    std::snprintf(buf, sizeof buf, "%-8s", "stage");
    out << buf;
    for (const std::string& p : s.policies) {
        std::snprintf(buf, sizeof buf, " %-17s", p.c_str());
        out << buf;
    }
    out << '\n';
    for (int st : s.stages) {
        std::snprintf(buf, sizeof buf, "%-8s", stageLabel(st).c_str());
        out << buf;
        for (const std::string& p : s.policies) {
            const Group& g = s.at(st, p);
            const Interval ci = g.clearInterval();
            std::string cell;
            if (st == rules::kEndlessStage) {
                cell = g.scores.empty()
                           ? "-"
                           : "median " + std::to_string(percentile(g.scores, 0.5)) + " s";
            } else {
                cell = fixed(100 * g.clearRate(), 0) + "% (" + fixed(100 * ci.low, 0) + "-" +
                       fixed(100 * ci.high, 0) + ")";
            }
            std::snprintf(buf, sizeof buf, " %-17s", cell.c_str());
            out << buf;
        }
        out << '\n';
    }
}

void printMarkdownTable(const Summary& s, std::ostream& out) {
    out << "| stage |";
    for (const std::string& p : s.policies)
        out << ' ' << p << " |";
    out << "\n|---|";
    for (std::size_t i = 0; i < s.policies.size(); ++i)
        out << "---|";
    out << '\n';
    for (int st : s.stages) {
        out << "| " << stageLabel(st) << " |";
        for (const std::string& p : s.policies) {
            const Group& g = s.at(st, p);
            std::string top;
            long most = 0;
            for (const auto& [cause, n] : g.causes)
                if (n > most) {
                    most = n;
                    top = cause.empty() ? "unknown" : cause;
                }
            if (st == rules::kEndlessStage) {
                out << ' '
                    << (g.scores.empty()
                            ? std::string("-")
                            : "median " + std::to_string(percentile(g.scores, 0.5)) +
                                  " s (10–90 %: " + std::to_string(percentile(g.scores, 0.1)) +
                                  "–" + std::to_string(percentile(g.scores, 0.9)) + ")");
            } else {
                const Interval ci = g.clearInterval();
                out << ' ' << fixed(100 * g.clearRate(), 1) << " % (" << fixed(100 * ci.low, 1)
                    << "–" << fixed(100 * ci.high, 1) << ")";
            }
            if (most) out << ", lost mostly to " << top;
            out << " |";
        }
        out << '\n';
    }
    out << "\n"
        << (s.groups.empty() ? 0 : s.groups.front().days)
        << " seeded days per cell; clear rate with its 95 % Wilson interval; the endless mode's "
           "score in seconds survived.\n";
}

}  // namespace lab
