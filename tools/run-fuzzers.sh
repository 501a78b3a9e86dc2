#!/usr/bin/env bash
# Runs every libFuzzer target of a build (BUILD/fuzz/fuzz-NAME) for a fixed time on a copy of
# its seed corpus fuzz/corpus/NAME, so the committed corpus stays as it is. A crash, a leak or
# a sanitizer report fails the run; the input that caused it is kept in BUILD/fuzz-findings.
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
  if "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
       -artifact_prefix="$findings/$name-" "$work" >"$log" 2>&1; then
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$')
    echo "fuzz $name: passed, ${runs:-?} runs in ${seconds} s ($(( ${runs:-0} / seconds )) exec/s)"
  else
    echo "fuzz $name: FAILED (input kept in $findings)"
    grep -v '^#' "$log" | tail -40
    status=1
  fi
  rm -rf "$work" "$log"
done
if [ "$found" -eq 0 ]; then
  echo "fuzz: no targets in $build/fuzz"
  exit 1
fi
exit $status
