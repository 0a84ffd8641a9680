#!/usr/bin/env bash
# Sets up, builds and starts the game in a window. Extra arguments go to the game
# (for example: tools/play.sh --stage 3).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
# Only what playing needs: no test, browser, portability or service tools.
"$root/tools/setup.sh" play
cmake -S "$root" -B "$root/build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DSTUDYROOM_TESTS=OFF -DSTUDYROOM_BENCH=OFF -DSTUDYROOM_SERVER=OFF >/dev/null
cmake --build "$root/build/release" --target studyroom
# With no arguments the game opens on its title screen; --scene NAME or --stage N jump anywhere.
exec "$root/build/release/studyroom" "$@"
