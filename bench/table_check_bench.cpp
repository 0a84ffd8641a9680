// What the start-up check of the story table costs: the shipped table, and the worst texts
// within the size limit (line breaks only, lines of commas at the longest length, lines of
// quotes), and a file far over the limit, which is refused by its size unread.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "story/story_table.h"
#include "story/table_text.h"

namespace {

namespace fs = std::filesystem;

std::string shipped() {
    std::ifstream in(std::string(STUDYROOM_SOURCE_DATA_DIR) + "/scenario.csv", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Whole lines of LINE up to the size limit, after the shipped header.
std::string filled(const std::string& line) {
    std::string text = "stage,order,character,dialogue,dialogueEng\n";
    while (text.size() + line.size() + 1 <= story::kLargestTable)
        text += line + "\n";
    return text;
}

void run(benchmark::State& state, const std::string& text) {
    for (auto _ : state)
        benchmark::DoNotOptimize(story::checkStoryTable(text, "scenario.csv"));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void BM_ShippedTable(benchmark::State& state) {
    run(state, shipped());
}
BENCHMARK(BM_ShippedTable);

void BM_LineBreaksAtTheLimit(benchmark::State& state) {
    run(state, std::string(story::kLargestTable, '\n'));
}
BENCHMARK(BM_LineBreaksAtTheLimit)->Unit(benchmark::kMillisecond);

void BM_LongestLinesOfCommasAtTheLimit(benchmark::State& state) {
    run(state, filled(std::string(story::kLongestLine, ',')));
}
BENCHMARK(BM_LongestLinesOfCommasAtTheLimit)->Unit(benchmark::kMillisecond);

void BM_LongestLinesOfQuotedCommasAtTheLimit(benchmark::State& state) {
    std::string line;
    while (line.size() + 3 <= story::kLongestLine)
        line += "\",\"";
    run(state, filled(line.substr(0, line.size() - line.size() % 2)));
}
BENCHMARK(BM_LongestLinesOfQuotedCommasAtTheLimit)->Unit(benchmark::kMillisecond);

// A 64 MB file in the data folder: refused by its size, not read.
void BM_HugeFileInTheDataFolder(benchmark::State& state) {
    std::string pattern = (fs::temp_directory_path() / "studyroom-bench-XXXXXX").string();
    const fs::path dir = mkdtemp(pattern.data());
    fs::copy_file(std::string(STUDYROOM_SOURCE_DATA_DIR) + "/scenario.csv", dir / "scenario.csv");
    fs::resize_file(dir / "scenario.csv", 64u << 20);
    for (auto _ : state)
        benchmark::DoNotOptimize(story::checkStoryTableIn(dir.string()));
    std::error_code ec;
    fs::remove_all(dir, ec);
}
BENCHMARK(BM_HugeFileInTheDataFolder);

}  // namespace

BENCHMARK_MAIN();
