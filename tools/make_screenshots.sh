#!/usr/bin/env bash
# Makes docs/screenshots/ again: each tools/screenshots/NAME.txt is a driver script that plays
# to one situation (a day in progress, a knock, the meal prompt, game over, clear) and saves
# NAME.png with the headless `screenshot` command, the same picture the window draws.
#
#   tools/make_screenshots.sh [BINARY]
#
# Without BINARY the game is built first (build/release, as tools/play.sh does). Every script
# runs on a fresh, empty player data folder, with the flags on its "# args:" line.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
binary="${1:-}"
if [[ -z "$binary" ]]; then
  "$root/tools/setup.sh"
  cmake -S "$root" -B "$root/build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DSTUDYROOM_TESTS=OFF -DSTUDYROOM_BENCH=OFF >/dev/null
  cmake --build "$root/build/release" --target studyroom
  binary="$root/build/release/studyroom"
fi
binary="$(cd "$(dirname "$binary")" && pwd)/$(basename "$binary")"

out="$root/docs/screenshots"
mkdir -p "$out"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

failed=0
for script in "$root"/tools/screenshots/*.txt; do
  name="$(basename "$script" .txt)"
  args=()
  if line="$(grep -m1 '^# args:' "$script")"; then
    read -r -a args <<<"${line#"# args:"}"
  fi
  mkdir -p "$work/$name"
  # The script names its picture without a folder: it lands where the game runs.
  if (cd "$work/$name" && "$binary" --headless --data-dir "$work/$name/save" "${args[@]}" \
        --script "$script" >"$work/$name.log" 2>&1) && [[ -f "$work/$name/$name.png" ]]; then
    mv "$work/$name/$name.png" "$out/$name.png"
    echo "docs/screenshots/$name.png"
  else
    echo "$name: no picture; the run said:" >&2
    tail -n 5 "$work/$name.log" >&2
    failed=1
  fi
done
exit "$failed"
