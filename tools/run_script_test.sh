#!/usr/bin/env bash
# Runs one driver script as a test: run_script_test.sh BINARY SCRIPT [REFERENCE]
#
# The game runs headless with seed 7 on a fresh, empty player data folder. Comment lines at the
# top of the script may say what the run must come to:
#   # expect-exit: N          the exit status (default 0)
#   # expect-output: TEXT     standard output or error contains TEXT (may be given many times)
#   # args: FLAGS             more flags for the program
#   # expect-deterministic    a second run on its own fresh folder prints the same output
# With REFERENCE (another build of the game, such as the desktop one beside the node one), the
# same run with it must print exactly the same on both streams and end with the same status.
# Exits 0 when the run came out as expected, else 1 with one line saying how it did not.
set -u

if [ "$#" -ne 2 ] && [ "$#" -ne 3 ]; then
  echo "usage: $0 BINARY SCRIPT [REFERENCE]" >&2
  exit 1
fi
binary="$1"
script="$2"
reference="${3:-}"
name="$(basename "$script")"

if [ ! -x "$binary" ]; then
  echo "FAIL $name: no program at $binary" >&2
  exit 1
fi
if [ -n "$reference" ] && [ ! -x "$reference" ]; then
  echo "FAIL $name: no reference program at $reference" >&2
  exit 1
fi
if [ ! -r "$script" ]; then
  echo "FAIL $name: cannot read $script" >&2
  exit 1
fi

expected_exit=0
expected_outputs=()
extra_args=()
deterministic=0
while IFS= read -r line || [ -n "$line" ]; do
  line="${line%$'\r'}"
  case "$line" in
    "# expect-exit:"*)
      expected_exit="$(echo "${line#"# expect-exit:"}" | tr -d '[:space:]')" ;;
    "# expect-output:"*)
      text="${line#"# expect-output:"}"
      expected_outputs+=("${text# }") ;;
    "# args:"*)
      read -r -a more <<<"${line#"# args:"}"
      extra_args+=("${more[@]}") ;;
    "# expect-deterministic"*)
      deterministic=1 ;;
    "#"* | "") ;;
    *) break ;;
  esac
done <"$script"

if ! [[ "$expected_exit" =~ ^[0-9]+$ ]]; then
  echo "FAIL $name: '# expect-exit:' needs a number, not '$expected_exit'" >&2
  exit 1
fi

work="$(mktemp -d "${TMPDIR:-/tmp}/studyroom-script.XXXXXX")"
trap 'rm -rf "$work"' EXIT

# One run: stdout to $work/out.N, stderr to $work/err.N; prints the exit status.
run() {
  local n="$1" program="${2:-$binary}"
  mkdir -p "$work/data.$n"
  "$program" --headless --seed 7 --data-dir "$work/data.$n" ${extra_args[@]+"${extra_args[@]}"} --script "$script" \
    >"$work/out.$n" 2>"$work/err.$n" </dev/null
  echo "$?"
}

show_output() {
  echo "---- output of $name:" >&2
  tail -n 40 "$work/out.$1" "$work/err.$1" >&2
}

status="$(run 1)"
if [ "$status" != "$expected_exit" ]; then
  echo "FAIL $name: exit status $status, expected $expected_exit" >&2
  show_output 1
  exit 1
fi
cat "$work/out.1" "$work/err.1" >"$work/all.1"
for text in ${expected_outputs[@]+"${expected_outputs[@]}"}; do
  if ! grep -qF -- "$text" "$work/all.1"; then
    echo "FAIL $name: the output does not contain: $text" >&2
    show_output 1
    exit 1
  fi
done
if [ "$deterministic" = 1 ]; then
  status2="$(run 2)"
  if [ "$status2" != "$status" ] || ! cmp -s "$work/out.1" "$work/out.2"; then
    echo "FAIL $name: a second run with the same seed printed something else" >&2
    diff "$work/out.1" "$work/out.2" | head -n 20 >&2
    exit 1
  fi
fi
if [ -n "$reference" ]; then
  # On the first run's own folder name, in case the output names it.
  mv "$work/out.1" "$work/out.first"
  mv "$work/err.1" "$work/err.first"
  rm -rf "$work/data.1"
  status_ref="$(run 1 "$reference")"
  if [ "$status_ref" != "$status" ]; then
    echo "FAIL $name: exit status $status, but $status_ref with $reference" >&2
    exit 1
  fi
  for stream in out err; do
    # A saved replay's file name carries the wall clock's time, which two runs need not share.
    for run_name in first 1; do
      sed -E -i 's/replay-[0-9]{8}-[0-9]{6}/replay-DATE-TIME/g' "$work/$stream.$run_name"
    done
    if ! cmp -s "$work/$stream.first" "$work/$stream.1"; then
      echo "FAIL $name: its std$stream differs from the one with $reference" >&2
      diff "$work/$stream.1" "$work/$stream.first" | head -n 20 >&2
      exit 1
    fi
  done
fi
echo "ok $name"
exit 0
