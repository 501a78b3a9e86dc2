#!/usr/bin/env bash
# Runs every libFuzzer target of a build (BUILD/fuzz/fuzz-NAME) for a fixed time on a copy of
# its seed corpus fuzz/corpus/NAME, so the committed corpus stays as it is. A crash, a leak or
# a sanitizer report fails the run; the input that caused it is kept in BUILD/fuzz-findings.
# A target that leaves a file named with its process number in /dev/shm or /tmp fails too.
# usage: tools/run-fuzzers.sh BUILD [SECONDS]
set -uo pipefail
cd "$(dirname "$0")/.."
build=$1
seconds=${2:-20}
findings="$build/fuzz-findings"
mkdir -p "$findings"
status=0
found=0
for target in "$build"/fuzz/fuzz-*; do
  [ -f "$target" ] && [ -x "$target" ] || continue
  found=1
  name=$(basename "$target")
  corpus="fuzz/corpus/$(echo "${name#fuzz-}" | tr - _)"
  work=$(mktemp -d)
  [ -d "$corpus" ] && cp -r "$corpus/." "$work/"
  log="$work.log"
  stamp="$work.started"
  touch "$stamp"
  "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$findings/$name-" "$work" >"$log" 2>&1 &
  pid=$!
  wait $pid
  result=$?
  # A target's scratch files are its own business: whatever it made under its process number
  # in the shared temporary folders must be gone when it ends.
  left=$(find /dev/shm /tmp ${TMPDIR:+"$TMPDIR"} -maxdepth 1 -name "*_$pid.*" -newer "$stamp" 2>/dev/null)
  if [ $result -ne 0 ]; then
    echo "fuzz $name: FAILED (input kept in $findings)"
    grep -v '^#' "$log" | tail -40
    status=1
  elif [ -n "$left" ]; then
    echo "fuzz $name: FAILED, it left behind: $left"
    rm -f $left
    status=1
  else
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$')
    echo "fuzz $name: passed, ${runs:-?} runs in ${seconds} s ($(( ${runs:-0} / seconds )) exec/s)"
  fi
  rm -rf "$work" "$log" "$stamp"
done
if [ "$found" -eq 0 ]; then
  echo "fuzz: no targets in $build/fuzz"
  exit 1
fi
exit $status
