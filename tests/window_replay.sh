#!/usr/bin/env bash
# A day played in the desktop window (synthetic mouse and key events through the window's own
# event path, under a virtual X server) and recorded with --record plays back headless to the
# very outcome the window reached, and in the window again; the same file with one input moved
# does not; a window terminated in the middle of a day writes it first.
# Usage: window_replay.sh STUDYROOM_BINARY [SOURCE_ROOT]. Exit 77 (skipped) without xvfb-run.
set -euo pipefail

binary="$1"
root="${2:-$(cd "$(dirname "$0")/.." && pwd)}"
if ! command -v xvfb-run >/dev/null 2>&1; then
  echo "window_replay: xvfb-run is not installed; skipped"
  exit 77
fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Where the day's buttons sit in the 1280 x 720 window, from the scene.
read -r study drawing phone computer pause < <(python3 "$root/tests/window_points.py" \
  "$root/data/scenes/InGame.json" 1280 720 Canvas/Buttons/Studying Canvas/Buttons/Drawing \
  Canvas/Buttons/Phone Canvas/Buttons/Computer Canvas/Buttons/Pause)
at() { echo "${1%,*} ${1#*,}"; }

# Plays with the buttons, pauses and goes on with the Escape key, then waits for the family.
export STUDYROOM_WINDOW_EVENTS="wait 10; click $(at "$drawing"); wait 30; click $(at "$phone"); \
wait 40; click $(at "$study"); wait 20; click $(at "$computer"); wait 25; key Escape; wait 10; \
key Escape; wait 10; click $(at "$drawing"); wait 200; click $(at "$study"); wait 100; quit"
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
status=0
xvfb-run -a -s "-screen 0 1920x1080x24" "$binary" --data-dir "$work/save" --seed 5 --stage 3 \
  --record "$work/day.rep" >"$work/window.txt" 2>&1 || status=$?
if [[ $status -ne 0 ]]; then
  cat "$work/window.txt"
  echo "window_replay: the game exited with $status"
  exit 1
fi
if [[ ! -s "$work/day.rep" ]]; then
  cat "$work/window.txt"
  echo "window_replay: the window wrote no replay"
  exit 1
fi
pointers="$(grep -c '"pointer"' "$work/day.rep" || true)"
keys="$(grep -c '"key"' "$work/day.rep" || true)"
if [[ "$pointers" -lt 6 || "$keys" -lt 2 ]]; then
  echo "window_replay: the replay kept $pointers presses and $keys keys, not the 6 and 2 played"
  exit 1
fi

status=0
"$binary" --headless --replay "$work/day.rep" >"$work/replay.txt" 2>&1 || status=$?
if [[ $status -ne 0 ]] || ! grep -q '^matches: ' "$work/replay.txt"; then
  cat "$work/replay.txt"
  echo "window_replay: the window's day played back headless with status $status"
  exit 1
fi

# Played back in the window at eight times the speed, paused and stepped on the way, the day
# comes out as recorded and the window says so.
export STUDYROOM_WINDOW_EVENTS="wait 10; key 8; wait 5; key Space; wait 5; key Right; key Right; \
wait 5; key Space; wait 400; quit"
status=0
xvfb-run -a -s "-screen 0 1920x1080x24" "$binary" --data-dir "$work/save3" \
  --replay "$work/day.rep" >"$work/playback.txt" 2>&1 || status=$?
if [[ $status -ne 0 ]] || ! grep -q '^replay: matches: ' "$work/playback.txt"; then
  cat "$work/playback.txt"
  echo "window_replay: the window played the day back with status $status"
  exit 1
fi

# The day puts back the stored values it began with: they are the recorded player's, and the
# window that plays it back never writes them into the store of the player who watches.
printf 'pref set Meal int 7\nload InGame\nframes 30\n' >"$work/kept.txt"
"$binary" --headless --seed 5 --stage 2 --data-dir "$work/recorder" --record "$work/kept.rep" \
  --script "$work/kept.txt" >/dev/null 2>&1
printf 'pref set Meal int 2\nframes 1\n' >"$work/mine.txt"
"$binary" --headless --data-dir "$work/watcher" --script "$work/mine.txt" >/dev/null 2>&1
grep -q '"Meal","int",7' "$work/kept.rep" || { echo "window_replay: the day kept no Meal of 7"; exit 1; }
export STUDYROOM_WINDOW_EVENTS="wait 60; quit"
xvfb-run -a -s "-screen 0 1920x1080x24" "$binary" --data-dir "$work/watcher" \
  --replay "$work/kept.rep" >"$work/kept-playback.txt" 2>&1 || true
printf 'expect pref Meal = 2\n' >"$work/check.txt"
if ! "$binary" --headless --data-dir "$work/watcher" --script "$work/check.txt" >"$work/check-out.txt" 2>&1; then
  cat "$work/kept-playback.txt" "$work/check-out.txt"
  echo "window_replay: playing a day back wrote its recorded values into the watcher's store"
  exit 1
fi

# A press one step later: a press that falls in the same tick of the gauges changes nothing, so
# the presses are tried from the last back until one does; every one must play back (0 or 3).
moved_ok=""
for nth in $(seq 1 "$pointers"); do
  python3 - "$work/day.rep" "$work/moved.rep" "$nth" <<'PY'
import json, sys
lines = open(sys.argv[1]).read().splitlines()
left = int(sys.argv[3])
for i in range(len(lines) - 2, 0, -1):
    entry = json.loads(lines[i])
    if entry[1] == "pointer":
        left -= 1
        if left == 0:
            entry[0] += 1
            lines[i] = json.dumps(entry, separators=(",", ":"))
            break
open(sys.argv[2], "w").write("\n".join(lines) + "\n")
PY
  status=0
  "$binary" --headless --replay "$work/moved.rep" >"$work/moved.txt" 2>&1 || status=$?
  if [[ $status -ne 0 && $status -ne 3 ]]; then
    cat "$work/moved.txt"
    echo "window_replay: a press moved by one step played back with status $status"
    exit 1
  fi
  if [[ $status -eq 3 ]]; then
    moved_ok="press $nth from the end"
    break
  fi
done
if [[ -z "$moved_ok" ]]; then
  echo "window_replay: no press moved by one step changed the outcome"
  exit 1
fi
# Terminated in the middle of a day, the window first writes it, unfinished, and it plays back.
export STUDYROOM_WINDOW_EVENTS="wait 20; click $(at "$drawing"); wait 100000"
# The game writes its own process id, so exactly it is terminated, not the X server around it.
xvfb-run -a -s "-screen 0 1920x1080x24" bash -c 'echo $$ >"$0"; exec "$@"' "$work/game.pid" \
  "$binary" --data-dir "$work/save2" --seed 6 --stage 1 --record "$work/term.rep" \
  >"$work/term.txt" 2>&1 &
runner=$!
for _ in $(seq 1 100); do
  [[ -s "$work/game.pid" ]] && grep -q "click" "$work/save2/studyroom.log" 2>/dev/null && break
  sleep 0.1
done
# Once the day has had its press; well inside the 95 seconds of a story day.
sleep 1
kill -TERM "$(cat "$work/game.pid")"
wait "$runner" || true
if ! tail -n 1 "$work/term.rep" 2>/dev/null | grep -q '"ending":"unfinished"'; then
  cat "$work/term.txt"
  echo "window_replay: a terminated window left no unfinished day"
  exit 1
fi
status=0
"$binary" --headless --replay "$work/term.rep" >"$work/term-replay.txt" 2>&1 || status=$?
if [[ $status -ne 0 ]]; then
  cat "$work/term-replay.txt"
  echo "window_replay: the terminated day played back with status $status"
  exit 1
fi

echo "window_replay: the window's day ($(wc -l <"$work/day.rep") lines) plays back headless; with $moved_ok moved by a step it does not"
