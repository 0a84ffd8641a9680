#!/usr/bin/env bash
# Runs the window benchmarks one after another, each for the same number of frames under a
# virtual X server with software rendering, pinned to the same two cores, and prints the game's
# figures as ratios of the empty SDL loop's:
#   tools/window_figures.sh [BUILD_DIR] [FRAMES]
# BUILD_DIR holds window_bench and empty_window_bench (default build/release, built if missing).
# The CPU ratios are of steady frames (the second half of each run), so the loading of the
# program, the window and the scene is left out; the memory ratio is of the peak over the run.
# Mesa's software rasteriser, which the empty loop draws with, starts as many threads as it
# sees cores; its count is fixed here so the yardstick does not change with the machine.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build/release}"
frames="${2:-1200}"
if [[ ! -x "$build/window_bench" || ! -x "$build/empty_window_bench" ]]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSTUDYROOM_TESTS=OFF >/dev/null
  cmake --build "$build" --target window_bench empty_window_bench
fi
# The renderer the window would pick (under Xvfb: OpenGL on Mesa's software rasteriser); set
# SDL_RENDER_DRIVER=software to measure SDL's own software renderer instead.
cores="${STUDYROOM_BENCH_CORES:-0,1}"
export LP_NUM_THREADS="${LP_NUM_THREADS:-2}"
run() { xvfb-run -a -s "-screen 0 1920x1080x24" taskset -c "$cores" "$@" 2>/dev/null; }

empty="$(run "$build/empty_window_bench" "$frames")"
day="$(run "$build/window_bench" "$frames" day)"
small="$(run "$build/window_bench" "$frames" small)"
printf '%s\n%s\n%s\n' "$empty" "$day" "$small"

cpu() { sed -n 's/.*(\([0-9.]*\) steady ms a frame).*/\1/p' <<<"$1" | head -n 1; }
rss() { sed -n 's/.*peak resident memory: \([0-9.]*\) MB.*/\1/p' <<<"$1" | head -n 1; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
echo "== against the empty loop ($frames frames each, steady from frame $((frames / 2)), cores $cores, LP_NUM_THREADS=$LP_NUM_THREADS)"
echo "  stage-5 bot day, steady CPU a frame:  $(ratio "$(cpu "$day")" "$(cpu "$empty")")x"
echo "  one small change, steady CPU a frame: $(ratio "$(cpu "$small")" "$(cpu "$empty")")x"
echo "  peak resident memory (day):           $(ratio "$(rss "$day")" "$(rss "$empty")")x"
