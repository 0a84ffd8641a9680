#include "lab/plots.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "lab/svg.h"
#include "rules/stage_numbers.h"

namespace lab {

namespace {

constexpr std::array<const char*, 6> kColours{
    {"#3b6fb6", "#e0892b", "#4c9a4c", "#b04a6f", "#7b5ea8", "#777777"}};
constexpr double kW = 760, kH = 380, kLeft = 60, kRight = 150, kTop = 40, kBottom = 50;
constexpr int kFirstHour = 9, kLastHour = 23;

std::string colour(std::size_t i) {
    return kColours[i % kColours.size()];
}

void legend(Svg& svg, const Summary& s) {
    for (std::size_t i = 0; i < s.policies.size(); ++i) {
        const double y = kTop + 10 + 22 * static_cast<double>(i);
        svg.rect(kW - kRight + 20, y - 11, 14, 14, colour(i));
        svg.text(kW - kRight + 40, y, s.policies[i], 14);
    }
}

// A frame with a y axis from 0 to top, labelled at its quarters.
void yAxis(Svg& svg, double top, const std::string& unit) {
    const double h = kH - kTop - kBottom;
    for (int q = 0; q <= 4; ++q) {
        const double y = kH - kBottom - h * q / 4.0;
        svg.line(kLeft, y, kW - kRight, y, q ? "#ddd" : "#444");
        svg.text(kLeft - 6, y + 5, Svg::number(top * q / 4.0) + unit, 12, Svg::Anchor::End);
    }
}

std::vector<int> storyStages(const Summary& s) {
    std::vector<int> v;
    for (int st : s.stages)
        if (st != rules::kEndlessStage) v.push_back(st);
    return v;
}

}  // namespace

std::string clearRatePlot(const Summary& s) {
    Svg svg(kW, kH);
    svg.text(kLeft, 24, "Days cleared per stage, by kind of player (95 % interval)", 16);
    yAxis(svg, 100, "%");
    const std::vector<int> stages = storyStages(s);
    const double plotW = kW - kLeft - kRight, plotH = kH - kTop - kBottom;
    const double groupW = stages.empty() ? plotW : plotW / static_cast<double>(stages.size());
    const double barW =
        groupW * 0.8 / static_cast<double>(std::max<std::size_t>(1, s.policies.size()));
    for (std::size_t g = 0; g < stages.size(); ++g) {
        const double x0 = kLeft + groupW * static_cast<double>(g) + groupW * 0.1;
        svg.text(x0 + groupW * 0.4, kH - kBottom + 20, "stage " + std::to_string(stages[g]), 13,
                 Svg::Anchor::Middle);
        for (std::size_t p = 0; p < s.policies.size(); ++p) {
            const Group& gr = s.at(stages[g], s.policies[p]);
            const double x = x0 + barW * static_cast<double>(p);
            const double h = plotH * gr.clearRate();
            svg.rect(x + 1, kH - kBottom - h, barW - 2, h, colour(p));
            const Interval ci = gr.clearInterval();
            const double cx = x + barW / 2;
            svg.line(cx, kH - kBottom - plotH * ci.low, cx, kH - kBottom - plotH * ci.high, "#222");
            svg.line(cx - 3, kH - kBottom - plotH * ci.high, cx + 3, kH - kBottom - plotH * ci.high,
                     "#222");
            svg.line(cx - 3, kH - kBottom - plotH * ci.low, cx + 3, kH - kBottom - plotH * ci.low,
                     "#222");
        }
    }
    legend(svg, s);
    return svg.str();
}

std::string lossHourPlot(const Summary& s) {
    Svg svg(kW, kH);
    svg.text(kLeft, 24, "When story days are lost: share of each player's lost days by hour", 16);
    const std::vector<int> stages = storyStages(s);
    // Shares per player and hour, summed over the story stages.
    std::vector<std::array<double, kLastHour - kFirstHour + 1>> share(s.policies.size());
    double top = 0;
    for (std::size_t p = 0; p < s.policies.size(); ++p) {
        long lost = 0;
        share[p].fill(0);
        for (int st : stages) {
            const Group& g = s.at(st, s.policies[p]);
            for (const auto& [hour, n] : g.lossHours) {
                const int h = std::clamp(hour, kFirstHour, kLastHour);
                share[p][static_cast<std::size_t>(h - kFirstHour)] += static_cast<double>(n);
                lost += n;
            }
        }
        for (double& v : share[p]) {
            v = lost ? 100.0 * v / static_cast<double>(lost) : 0.0;
            top = std::max(top, v);
        }
    }
    top = 20.0 * std::ceil(std::max(top, 1.0) / 20.0);
    yAxis(svg, top, "%");
    const double plotW = kW - kLeft - kRight, plotH = kH - kTop - kBottom;
    const double dx = plotW / (kLastHour - kFirstHour);
    for (int h = kFirstHour; h <= kLastHour; h += 2)
        svg.text(kLeft + dx * (h - kFirstHour), kH - kBottom + 20, std::to_string(h) + ":00", 12,
                 Svg::Anchor::Middle);
    for (std::size_t p = 0; p < s.policies.size(); ++p) {
        std::string pts;
        for (int h = kFirstHour; h <= kLastHour; ++h) {
            const double x = kLeft + dx * (h - kFirstHour);
            const double y =
                kH - kBottom - plotH * share[p][static_cast<std::size_t>(h - kFirstHour)] / top;
            pts += (pts.empty() ? "" : " ") + Svg::number(x) + "," + Svg::number(y);
            svg.circle(x, y, 2.5, colour(p));
        }
        svg.polyline(pts, colour(p));
    }
    legend(svg, s);
    return svg.str();
}

std::string endlessScorePlot(const Summary& s) {
    Svg svg(kW, kH);
    svg.text(kLeft, 24, "Endless mode: seconds survived (10th to 90th percentile, median)", 16);
    long long top = 10;
    for (const std::string& p : s.policies)
        for (const Group& g : s.groups)
            if (g.stage == rules::kEndlessStage && g.policy == p && !g.scores.empty())
                top = std::max(top, g.scores[g.scores.size() * 9 / 10]);
    const double axisTop = 60.0 * static_cast<double>(top / 60 + 1);
    yAxis(svg, axisTop, " s");
    const double plotW = kW - kLeft - kRight, plotH = kH - kTop - kBottom;
    const double slot = plotW / static_cast<double>(std::max<std::size_t>(1, s.policies.size()));
    for (std::size_t p = 0; p < s.policies.size(); ++p) {
        const double cx = kLeft + slot * (static_cast<double>(p) + 0.5);
        svg.text(cx, kH - kBottom + 20, s.policies[p], 13, Svg::Anchor::Middle);
        const Group* g = nullptr;
        for (const Group& gr : s.groups)
            if (gr.stage == rules::kEndlessStage && gr.policy == s.policies[p]) g = &gr;
        if (!g || g->scores.empty()) continue;
        const auto& v = g->scores;
        auto y = [&](long long sc) {
            return kH - kBottom - plotH * std::min(1.0, static_cast<double>(sc) / axisTop);
        };
        const double lo = y(v[v.size() / 10]), hi = y(v[v.size() * 9 / 10]);
        svg.rect(cx - slot * 0.2, hi, slot * 0.4, std::max(1.0, lo - hi), colour(p));
        const double med = y(v[v.size() / 2]);
        svg.line(cx - slot * 0.25, med, cx + slot * 0.25, med, "#222", 3);
    }
    return svg.str();
}

}  // namespace lab
