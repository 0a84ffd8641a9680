#!/usr/bin/env bash
# "Watch how they did it" in the desktop window, under a virtual X server, through the window's
# own event path: a real studyroom-server keeps a genuine endless day (played by the headless
# game on a seed the service dealt, sent with its replay) beside a plain score; the window's
# board marks the verified row; a click on its button plays the day back to its recorded
# outcome; Escape returns to the board, which still answers a click (another span is asked of
# the service).
# Usage: window_watch.sh STUDYROOM_BINARY [SOURCE_ROOT]. Exit 77 (skipped) without xvfb-run or
# without studyroom-server beside the game.
set -euo pipefail

binary="$1"
root="${2:-$(cd "$(dirname "$0")/.." && pwd)}"
server="$(dirname "$binary")/studyroom-server"
if ! command -v xvfb-run >/dev/null 2>&1 || [[ ! -x "$server" ]]; then
  echo "window_watch: xvfb-run or $server is missing; skipped"
  exit 77
fi
work="$(mktemp -d)"
server_pid=""
cleanup() {
  if [[ -n "$server_pid" ]]; then kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

"$server" --data "$work/service" --listen 127.0.0.1:0 --test-clock --game-data "$root/data" \
  >"$work/server.out" 2>"$work/server.log" &
server_pid=$!
for _ in $(seq 1 100); do
  grep -q "listening on" "$work/server.out" 2>/dev/null && break
  sleep 0.1
done
port="$(sed -n 's/.*listening on .*:\([0-9]*\)$/\1/p' "$work/server.out")"
if [[ -z "$port" ]]; then
  cat "$work/server.log"
  echo "window_watch: the service did not start"
  exit 1
fi

# The genuine day and the plain score, as the game's own client and the service's tests send them.
python3 - "$binary" "$port" "$work" <<'PY'
import json, math, subprocess, sys, urllib.error, urllib.request
binary, port, work = sys.argv[1], sys.argv[2], sys.argv[3]
board, dealt = "SRm7Lb64ax6vm2EWmU", 1797811200
def call(method, path, body=None, token="", now=dealt):
    headers = {"X-Test-Now": str(now), "Content-Type": "application/json"}
    if token:
        headers["Authorization"] = "Bearer " + token
    req = urllib.request.Request(f"http://127.0.0.1:{port}{path}", method=method, headers=headers,
                                 data=json.dumps(body).encode() if body is not None else None)
    try:
        with urllib.request.urlopen(req) as r:
            return r.status, json.loads(r.read())
    except urllib.error.HTTPError as e:
        return e.code, json.loads(e.read() or b"null")
status, ace = call("POST", "/v1/players", {"name": "Ace", "deviceKey": "c" * 64})
assert status == 201, ace
with open(f"{work}/day.txt", "w") as f:
    f.write("frames 1\nclick Canvas/Buttons/Computer\n"
            "until GameManager.state = Gameover within 900\nframes 2\n")
for tries in range(10):
    status, ticket = call("POST", "/v1/tickets", {"leaderboard": board}, ace["token"])
    assert status == 201, ticket
    day = f"{work}/day-{tries}.rep"
    subprocess.run([binary, "--headless", "--seed", str(ticket["seed"]), "--stage", "10", "--scene",
                    "InGame", "--lang", "en", "--data-dir", f"{work}/bot", "--record", day,
                    "--script", f"{work}/day.txt"], check=True, capture_output=True)
    text = open(day).read()
    outcome = json.loads(text.rstrip("\n").split("\n")[-1])["outcome"]
    if outcome["score"] > 0:
        break
status, kept = call("POST", "/v1/scores", {"id": "day", "leaderboard": board, "score": outcome["score"],
                                           "ticket": ticket["ticket"], "replay": text},
                    ace["token"], dealt + math.ceil(outcome["steps"] / 60) + 1)
assert status == 200 and kept["verified"], kept
status, bora = call("POST", "/v1/players", {"name": "Bora", "deviceKey": "d" * 64})
status, plain = call("POST", "/v1/scores", {"id": "plain", "leaderboard": board, "score": 1},
                     bora["token"])
assert status == 200, plain
PY

# Where the buttons are in the 1280 x 720 window: the challenge screen's board button, the first
# row's watch button and the board's Week tab (the overlay's own places on the virtual screen).
read -r leaderboard < <(python3 "$root/tests/window_points.py" "$root/data/scenes/Challenge.json" \
  1280 720 Canvas/Services/Leaderboard)
at() { echo "${1%,*} ${1#*,}"; }
watch="983 261"  # (1474, 392) of 1920 x 1080
week="640 177"   # (960, 265)
# STUDYROOM_WATCH_SHOTS=DIR also saves the README's pictures there: the marked board, the day.
shots="${STUDYROOM_WATCH_SHOTS:-}"
board_shot="" day_shot=""
if [[ -n "$shots" ]]; then
  mkdir -p "$shots"
  board_shot="shot $(cd "$shots" && pwd)/watch_board.png; "
  day_shot="wait 120; shot $(cd "$shots" && pwd)/watch_playback.png; "
fi
export STUDYROOM_WINDOW_EVENTS="wait 30; click $(at "$leaderboard"); wait 90; ${board_shot}click $watch; \
${day_shot}wait 30; key 8; wait 400; key Escape; wait 20; click $week; wait 90; quit"
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
status=0
xvfb-run -a -s "-screen 0 1920x1080x24" "$binary" --data-dir "$work/player" --lang en \
  --scene Challenge --service "http://127.0.0.1:$port" >"$work/window.txt" 2>&1 || status=$?
fail() {
  cat "$work/window.txt"
  echo "window_watch: $1"
  exit 1
}
[[ $status -eq 0 ]] || fail "the game exited with $status"
grep -q "^watch: playing " "$work/window.txt" || fail "the verified row's day did not play"
grep -q "^replay: matches: " "$work/window.txt" || fail "the watched day did not play to its recorded outcome"
grep -q "^watch: back to the board, the day played as recorded" "$work/window.txt" ||
  fail "Escape did not leave the watched day for the board"
# The board's first answer, then the Week tab clicked after the playback was left.
boards="$(grep -c "GET /v1/leaderboards/" "$work/server.log" || true)"
[[ "$boards" -ge 2 ]] || fail "the board took no click after the playback was left ($boards board requests)"
echo "window_watch: the verified day played back from the board and the board went on"
