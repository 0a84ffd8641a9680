#!/usr/bin/env bash
# Shows that a day is decided by its start and its inputs alike in every build:
#   replay_cross_test.sh RECORDER PROGRAM [PROGRAM ...]
# RECORDER (studyroom_replay_days of the desktop build) records days of every story stage and
# of the endless mode, each with its own seed and a mistaken player; then every PROGRAM (the
# desktop studyroom, the clang/libc++ one, the node one) plays the whole folder back headless.
# Each must find every day's outcome as recorded, and all must print the same.
#   STUDYROOM_REPLAY_DAYS=N   days to record (default 400; thousands on demand)
set -euo pipefail
if [ "$#" -lt 2 ]; then
  echo "usage: $0 RECORDER PROGRAM [PROGRAM ...]" >&2
  exit 1
fi
recorder="$1"
shift
days="${STUDYROOM_REPLAY_DAYS:-400}"
work="$(mktemp -d "${TMPDIR:-/tmp}/studyroom-replays.XXXXXX")"
trap 'rm -rf "$work"' EXIT

"$recorder" "$work/days" "$days" 1
first=""
for program in "$@"; do
  out="$work/out.$(basename "$program").$RANDOM"
  status=0
  "$program" --headless --replay "$work/days" >"$out" 2>"$out.err" </dev/null || status=$?
  if [ "$status" != 0 ]; then
    echo "FAIL: $program plays the recorded days back with status $status" >&2
    grep -v "matches:" "$out" | head -n 30 >&2 || true
    head -n 10 "$out.err" >&2
    exit 1
  fi
  if ! tail -n 1 "$out" | grep -qx "$days replays: $days match, 0 differ, 0 refused"; then
    echo "FAIL: $program: $(tail -n 1 "$out")" >&2
    exit 1
  fi
  # The programs name the files by the same folder, so their outputs compare line by line.
  if [ -z "$first" ]; then
    first="$out"
  elif ! cmp -s "$first" "$out"; then
    echo "FAIL: $program tells the days apart from $1" >&2
    diff "$first" "$out" | head -n 20 >&2
    exit 1
  fi
  echo "ok $program: $days days as recorded"
done
