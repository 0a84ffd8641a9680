#!/usr/bin/env bash
# Checks the formatting, the sprites and that no mutable static state is left, then sets up, builds and runs every test: the normal
# build, the browser build (Emscripten, under node and in chromium), the sanitizer build, and the
# portability build of the headless program with clang 14 on libc++, whose replays of days
# recorded by the normal build must match. JOBS=N limits the
# parallel jobs (default: every processor).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/tools/setup.sh"
jobs="${JOBS:-$(nproc)}"

# The build trees take some 4.5 GB; a full disk otherwise shows up as a compiler's
# "No space left on device" deep in a later build.
free_kb="$(df -Pk "$root" | awk 'NR == 2 { print $4 }')"
echo "== disk: $((free_kb / 1024 / 1024)) GB free where the builds go"
if ((free_kb < 5 * 1024 * 1024)); then
  echo "warning: under 5 GB free; the builds may not fit" >&2
fi

echo "== formatting (clang-format, the repository's .clang-format)"
# Tracked files and new ones not yet added, so a file is checked before it is committed.
(cd "$root" && git ls-files -z --cached --others --exclude-standard -- '*.cpp' '*.h' |
  xargs -0 clang-format --dry-run -Werror)

echo "== sprites (what the game's SVG loader draws)"
python3 -B "$root/tools/check_sprites.py"

echo "== no mutable static state outside a session (the allowed list in the script)"
python3 -B "$root/tools/check_statics.py" "$root"

echo "== build and test (g++)"
cmake -S "$root" -B "$root/build/test" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$root/build/test" -j "$jobs"
ctest --test-dir "$root/build/test" --output-on-failure -j "$jobs"

echo "== browser build (wasm): driver scripts under node against the desktop build, page test"
"$root/tools/web_test.sh" "$root/build/test/studyroom"

echo "== sanitizer build (address + undefined)"
cmake -S "$root" -B "$root/build/asan" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DSTUDYROOM_SANITIZE=ON \
  -DSTUDYROOM_BENCH=OFF >/dev/null
cmake --build "$root/build/asan" -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir "$root/build/asan" --output-on-failure -j "$jobs"

echo "== the headless program with clang 14 and libc++: recorded days play back alike"
# The engine and game libraries are what the browser's compiler builds; the headless program
# around them shows that a day comes out the same with this compiler and library.
CXX=clang++-14 cmake -S "$root" -B "$root/build/clang14" -G Ninja -DSTUDYROOM_WITH_SDL=OFF \
  -DSTUDYROOM_NETWORK=OFF \
  -DSTUDYROOM_TESTS=OFF -DSTUDYROOM_BENCH=OFF \
  -DCMAKE_CXX_FLAGS="-stdlib=libc++" -DCMAKE_EXE_LINKER_FLAGS="-stdlib=libc++" >/dev/null
cmake --build "$root/build/clang14" -j "$jobs" --target studyroom
"$root/tools/replay_cross_test.sh" "$root/build/test/studyroom_replay_days" \
  "$root/build/test/studyroom" "$root/build/clang14/studyroom"
echo "all tests passed"
