#!/usr/bin/env bash
# Runs the window benchmarks side by side, each for the same number of frames under a virtual X
# server with software rendering, and prints the game's figures as ratios of the empty SDL loop's:
#   tools/window_figures.sh [BUILD_DIR] [FRAMES]
# BUILD_DIR holds window_bench and empty_window_bench (default build/release, built if missing).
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
run() { xvfb-run -a -s "-screen 0 1920x1080x24" "$@" 2>/dev/null; }

empty="$(run "$build/empty_window_bench" "$frames")"
day="$(run "$build/window_bench" "$frames" day)"
small="$(run "$build/window_bench" "$frames" small)"
printf '%s\n%s\n%s\n' "$empty" "$day" "$small"

cpu() { sed -n 's/.*(\([0-9.]*\) ms a frame).*/\1/p' <<<"$1" | head -n 1; }
rss() { sed -n 's/.*peak resident memory: \([0-9.]*\) MB.*/\1/p' <<<"$1" | head -n 1; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
echo "== against the empty loop ($frames frames each)"
echo "  stage-5 bot day, CPU a frame:    $(ratio "$(cpu "$day")" "$(cpu "$empty")")x"
echo "  one small change, CPU a frame:   $(ratio "$(cpu "$small")" "$(cpu "$empty")")x"
echo "  peak resident memory (day):      $(ratio "$(rss "$day")" "$(rss "$empty")")x"
