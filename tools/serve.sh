#!/usr/bin/env bash
# Puts the whole game online on this machine: tools/serve.sh [HOST:PORT]
#
# Builds the phone page (tools/web_build.sh) and studyroom-server, then serves both from one
# process on the SQLite store in build/service-data (STUDYROOM_SERVICE_DATA to change it). The
# default address 127.0.0.1:0 takes a free port; the address is printed once the server
# listens. Ctrl-C (or SIGTERM) stops it after the requests under way.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
listen="${1:-127.0.0.1:0}"
build="$root/build/serve"

"$root/tools/web_build.sh"
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSTUDYROOM_TESTS=OFF \
    -DSTUDYROOM_BENCH=OFF -DSTUDYROOM_WITH_SDL=OFF >/dev/null
fi
cmake --build "$build" -j "${STUDYROOM_JOBS:-4}" --target studyroom-server

"$build/studyroom-server" --listen "$listen" --site "$root/build/web/site" \
  --data "${STUDYROOM_SERVICE_DATA:-$root/build/service-data}" |
  while IFS= read -r line; do
    case "$line" in
      "listening on "*) echo "Study Room is online at http://${line#listening on }/" ;;
      *) echo "$line" ;;
    esac
  done
