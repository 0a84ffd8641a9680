#!/usr/bin/env bash
# The version a replay carries moves with every file that decides a day: the stage table, a
# rule of the tuning, a scene. An unchanged tree keeps it, so a rebuild alone never turns old
# replays into another version's.
#   game_version_test.sh SOURCE_ROOT FOLDERS   (FOLDERS comma-separated, as the build passes them)
set -euo pipefail
root="$1"
folders="$2"
work="$(mktemp -d "${TMPDIR:-/tmp}/studyroom-version.XXXXXX")"
trap 'rm -rf "$work"' EXIT
IFS=',' read -r -a list <<<"$folders"
mkdir "$work/tree"
for f in "${list[@]}"; do
  cp -r "$root/$f" "$work/tree/$f"
done

version() {
  rm -f "$work/version.h"
  cmake -DROOT="$work/tree" -DFOLDERS="$folders" -DOUT="$work/version.h" -P "$root/cmake/game_version.cmake"
  grep -o '"[0-9a-f]*"' "$work/version.h"
}

first="$(version)"
again="$(version)"
if [ "$first" != "$again" ]; then
  echo "FAIL: the same tree hashed twice gives $first and $again" >&2
  exit 1
fi
# Each change is made on its own and taken back before the next.
changes=(
  "data/stages.json|s/\"pushingNum\": 10/\"pushingNum\": 11/"
  "state/tuning.cpp|s/-= 1/-= 2/"
  "data/scenes/InGame.json|s/1/2/"
)
for c in "${changes[@]}"; do
  file="${c%%|*}"
  edit="${c#*|}"
  # The file as it was waits outside the tree, where it is not hashed.
  cp "$work/tree/$file" "$work/kept"
  sed -i "$edit" "$work/tree/$file"
  if cmp -s "$work/tree/$file" "$work/kept"; then
    echo "FAIL: the edit of $file changed nothing" >&2
    exit 1
  fi
  changed="$(version)"
  mv "$work/kept" "$work/tree/$file"
  if [ "$changed" = "$first" ]; then
    echo "FAIL: a changed $file keeps the version $first" >&2
    exit 1
  fi
  echo "ok: a changed $file makes $changed of $first"
done
if [ "$(version)" != "$first" ]; then
  echo "FAIL: the tree put back does not hash as before" >&2
  exit 1
fi
