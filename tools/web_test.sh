#!/usr/bin/env bash
# The browser build's checks: tools/web_test.sh NATIVE_PROGRAM
#
# Builds the page and the node program once (tools/web_build.sh), runs every driver
# script of tests/scripts with the node program, each of which must print exactly what
# NATIVE_PROGRAM (the desktop build) prints and end with the same status, then runs the browser
# test (tests/web/page_test.js) in Debian's chromium through playwright-core, installed from
# npm into build/web-test, against the page as studyroom-server (beside NATIVE_PROGRAM) serves
# it. Without emcc the whole step is skipped, saying so; without chromium the browser test is.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
native="${1:?usage: tools/web_test.sh NATIVE_PROGRAM}"
playwright_version=1.66.1

if ! command -v emcc >/dev/null; then
  echo "web: skipped, emcc is missing (Debian's emscripten package; tools/setup.sh installs it)"
  exit 0
fi
"$root/tools/web_build.sh"
node_program="$root/build/web/studyroom-node"

failed=0
for script in "$root"/tests/scripts/*.txt; do
  name="$(basename "$script")"
  # The node build draws no pictures: a screenshot is the desktop renderer's.
  if grep -qE '^(screenshot |key S$)' "$script"; then
    echo "skip $name: its screenshot needs the desktop's renderer"
    continue
  fi
  "$root/tools/run_script_test.sh" "$node_program" "$script" "$native" || failed=1
done
if [ "$failed" != 0 ]; then
  echo "web: a driver script came out differently with the node build" >&2
  exit 1
fi
# Days recorded by the desktop build play back to the same outcomes under node.
recorder="$(dirname "$native")/studyroom_replay_days"
if [ -x "$recorder" ]; then
  "$root/tools/replay_cross_test.sh" "$recorder" "$native" "$node_program"
else
  echo "web: replay check skipped, no $recorder beside $native"
fi

chromium="${STUDYROOM_CHROMIUM:-/usr/bin/chromium}"
if [ ! -x "$chromium" ]; then
  echo "web: browser test skipped, no chromium at $chromium (tools/setup.sh installs it)"
  exit 0
fi
tests="$root/build/web-test"
if [ ! -f "$tests/node_modules/playwright-core/package.json" ] ||
  ! grep -q "\"version\": \"$playwright_version\"" "$tests/node_modules/playwright-core/package.json"; then
  mkdir -p "$tests"
  [ -f "$tests/package.json" ] || echo '{ "private": true }' >"$tests/package.json"
  npm install --prefix "$tests" --no-audit --no-fund --silent "playwright-core@$playwright_version"
fi
# The page as it is online: served by the studyroom-server built beside the native program.
server="$(dirname "$native")/studyroom-server"
if [ ! -x "$server" ]; then
  echo "web: no studyroom-server beside $native to serve the page" >&2
  exit 1
fi
STUDYROOM_PLAYWRIGHT="$tests" STUDYROOM_CHROMIUM="$chromium" \
  node "$root/tests/web/page_test.js" "$root/build/web/site" "$tests/out" "$server"
