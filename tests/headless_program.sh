#!/usr/bin/env bash
# The headless program loads no window, image, font or sound library, yet still draws a
# screenshot when a script asks for one (then, and only then, the window module comes in).
# Usage: headless_program.sh STUDYROOM_BINARY
set -euo pipefail
binary="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Every library the dynamic loader opens, as it reports them.
loaded() {
  LD_DEBUG=files "$@" 2>&1 >/dev/null | grep -o 'file=[^ ]*' | sort -u || true
}

libs="$(loaded "$binary" --headless --seed 7 --frames 3 --data-dir "$work/data")"
if grep -qiE 'SDL|studyroom_window' <<<"$libs"; then
  echo "FAIL: a headless run loaded the window's libraries:" >&2
  grep -iE 'SDL|studyroom_window' <<<"$libs" >&2
  exit 1
fi

printf 'frames 2\nscreenshot %s\n' "$work/shot.png" >"$work/shot.txt"
libs="$(loaded "$binary" --headless --seed 7 --data-dir "$work/data" --script "$work/shot.txt")"
if ! grep -q 'studyroom_window' <<<"$libs"; then
  echo "FAIL: the screenshot did not go through the window module" >&2
  exit 1
fi
if [ "$(head -c 4 "$work/shot.png" | od -An -tx1 | tr -d ' ')" != "89504e47" ]; then
  echo "FAIL: the screenshot is not a PNG" >&2
  exit 1
fi
# The S key saves fsd.png into the player's data folder, as the window does; a script's picture
# without a folder stays where the script is run.
mkdir -p "$work/run"
printf 'load Main\nframes 1\nkey S\nframes 1\nscreenshot here.png\n' >"$work/keys.txt"
(cd "$work/run" && "$binary" --headless --seed 7 --data-dir "$work/data" --script "$work/keys.txt" \
  >/dev/null 2>&1)
if [ ! -f "$work/data/fsd.png" ] || [ -e "$work/run/fsd.png" ]; then
  echo "FAIL: the S key did not save fsd.png in the data folder (only there)" >&2
  exit 1
fi
if [ ! -f "$work/run/here.png" ] || [ -e "$work/data/here.png" ]; then
  echo "FAIL: a script's screenshot did not land where the script ran" >&2
  exit 1
fi
echo "ok headless program"
