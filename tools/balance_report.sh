#!/usr/bin/env bash
# Makes docs/balance/ and the README's balance table again: plays the whole table (every stage
# and the endless mode, every kind of player, DAYS seeds each) with the balance lab, copies its
# plots to docs/balance/ and puts its table between the README's balance markers.
#
#   tools/balance_report.sh [BINARY]        DAYS=1000 and JOBS (default: every core) from the environment
#
# Without BINARY the game is built first (build/release, as tools/play.sh does).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
binary="${1:-}"
days="${DAYS:-1000}"
if [[ -z "$binary" ]]; then
  "$root/tools/setup.sh"
  cmake -S "$root" -B "$root/build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DSTUDYROOM_TESTS=OFF -DSTUDYROOM_BENCH=OFF >/dev/null
  cmake --build "$root/build/release" --target studyroom
  binary="$root/build/release/studyroom"
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
jobs=()
[[ -n "${JOBS:-}" ]] && jobs=(--jobs "$JOBS")
"$binary" --simulate --days "$days" --out "$work/run" "${jobs[@]}"

mkdir -p "$root/docs/balance"
cp "$work/run/plots/"*.svg "$work/run/table.md" "$work/run/summary.csv" "$root/docs/balance/"

# The README's table: everything between the two markers is replaced.
readme="$root/README.md"
begin='<!-- balance table: tools/balance_report.sh -->'
end='<!-- end of balance table -->'
grep -qF "$begin" "$readme" && grep -qF "$end" "$readme" || {
  echo "balance_report.sh: README.md has no balance markers" >&2
  exit 1
}
awk -v b="$begin" -v e="$end" -v t="$work/run/table.md" '
  $0 == b { print; while ((getline l < t) > 0) print l; skip = 1; next }
  $0 == e { skip = 0 }
  !skip { print }' "$readme" >"$work/README.md"
cp "$work/README.md" "$readme"
echo "docs/balance/ and the README's table made from $days days per stage and player"
