#pragma once

#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "lab/day_row.h"
#include "lab/stats.h"

namespace lab {

// The days of one stage and one kind of player, counted.
struct Group {
    int stage = 0;
    std::string policy;
    long days = 0, cleared = 0, lost = 0, timeouts = 0;
    std::map<std::string, long> causes;  // of lost days; "" when the game gave none
    std::map<int, long> lossHours;       // the clock's hour (endless: minute) when lost
    std::vector<long long> scores;       // endless days' scores, sorted
    Interval clearInterval() const { return wilson(cleared, days); }
    double clearRate() const { return days ? static_cast<double>(cleared) / days : 0.0; }
};

// Every group of the run, in the order of the stages and players asked for.
struct Summary {
    std::vector<int> stages;
    std::vector<std::string> policies;
    std::vector<Group> groups;  // stages × policies, stage-major
    const Group& at(int stage, const std::string& policy) const;
};

Summary summarize(const std::vector<DayRow>& days, const std::vector<int>& stages,
                  const std::vector<std::string>& policies);

// summary.csv: one measure a line, `stage,policy,measure,key,value`.
void writeSummaryCsv(const Summary& s, std::ostream& out);

// The clear rates as a table for people: a row per stage, a column per player.
void printTable(const Summary& s, std::ostream& out);

// The same table in Markdown, with the commonest cause of loss per cell, for the README.
void printMarkdownTable(const Summary& s, std::ostream& out);

// A stage's label in tables and plots: its number, or "endless".
std::string stageLabel(int stage);

}  // namespace lab
