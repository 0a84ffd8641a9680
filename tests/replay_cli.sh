#!/usr/bin/env bash
# The program's replay flags: --record writes each day of a run (FILE, FILE-2), and
# --headless --replay ends 0 for a day that plays back to its outcome, 3 for one whose claimed
# outcome it does not reach, 2 for a file that is no whole replay, 1 for another version's.
# Usage: replay_cli.sh STUDYROOM_BINARY
set -euo pipefail
binary="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Two days in one run: a day lost, its retry lost too.
cat >"$work/two.txt" <<'SCRIPT'
until GameManager.state = Gameover within 120
until shown Canvas/GameOver/Retry within 10
click Canvas/GameOver/Retry
frames 2
until GameManager.state = Gameover within 120
SCRIPT
"$binary" --headless --seed 4 --stage 2 --data-dir "$work/save" --record "$work/day" \
  --script "$work/two.txt" >/dev/null 2>&1
for f in day day-2; do
  [[ -s "$work/$f" ]] || { echo "FAIL: the run wrote no $f"; exit 1; }
done
[[ ! -e "$work/day-3" ]] || { echo "FAIL: a third day was written"; exit 1; }

# One run of --replay: expect_status STATUS TEXT FILE
expect_status() {
  local want="$1" text="$2" file="$3" status=0
  "$binary" --headless --replay "$file" >"$work/out" 2>&1 || status=$?
  if [[ "$status" != "$want" ]] || ! grep -qF -- "$text" "$work/out"; then
    echo "FAIL: --replay $(basename "$file"): status $status (expected $want), output:"
    cat "$work/out"
    exit 1
  fi
}
expect_status 0 "matches: ended" "$work/day"
expect_status 0 "matches: ended" "$work/day-2"

# Each edit of the first day, and what it comes to.
edit() {  # edit NAME PYTHON-EXPRESSION-ON-text
  python3 - "$work/day" "$work/$1" "$2" <<'PY'
import sys
text = open(sys.argv[1]).read()
open(sys.argv[2], "w").write(eval(sys.argv[3]))
PY
}
edit score 'text.replace("\"score\":0", "\"score\":999")'
expect_status 3 "score: recorded 999, replayed 0" "$work/score"
edit version 'text.replace(text[text.index("\"version\":\"") + 11:text.index("\"version\":\"") + 27], "0000000000000000")'
expect_status 1 "another version of the game" "$work/version"
edit cut 'text[: len(text) // 2]'
expect_status 2 "cut short" "$work/cut"
edit huge 'text + " " * (9 << 20)'
expect_status 2 "a replay may have" "$work/huge"
edit typo 'text.replace("\"pointer\":", "\"pointers\":", 1)'
expect_status 2 "line 1: " "$work/typo"
expect_status 2 "cannot read" "$work/missing"

# A folder: every file in name order; the refusals decide the status.
mkdir "$work/folder"
cp "$work/day" "$work/day-2" "$work/folder/"
expect_status 0 "2 replays: 2 match, 0 differ, 0 refused" "$work/folder"
cp "$work/score" "$work/folder/"
expect_status 3 "3 replays: 2 match, 1 differ, 0 refused" "$work/folder"
cp "$work/cut" "$work/folder/"
expect_status 2 "4 replays: 2 match, 1 differ, 1 refused" "$work/folder"
echo "replay_cli: recorded days, edits and refusals come out as they should"
