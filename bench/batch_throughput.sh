#!/usr/bin/env bash
# batch_throughput.sh [BUILD] [WORK]: images per second of `tilvax-cli batch` at --jobs 1, 2,
# 4 and 8 on 64 photographs of 1920 x 1080 made by bench/batch_photos.py, and of the nearest
# OpenCV + scikit-image pipeline (bench/batch_python_pipeline.py) on the same files, timed
# with hyperfine in one run. BUILD is the build folder (build), WORK a scratch folder
# (a new temporary one). The machine's load is printed with the table: other programs running
# take their share of the cores.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build}
work=${2:-$(mktemp -d)}
cli=$build/tilvax-cli
python=/usr/bin/python3
images=$work/photos
count=64
[ -x "$cli" ] || { echo "no $cli: build first" >&2; exit 2; }
command -v hyperfine > /dev/null || { echo "hyperfine is needed" >&2; exit 2; }
if [ "$(ls "$images" 2> /dev/null | wc -l)" -ne "$count" ]; then
  rm -rf "$images"
  "$python" "$here/batch_photos.py" "$here/../tests/data" "$images" "$count"
fi

runs=()
for jobs in 1 2 4 8; do
  runs+=(-n "jobs $jobs" "$cli batch $images --out $work/out$jobs --jobs $jobs --fraction 0.4 --quiet")
done
runs+=(-n "python" "$python $here/batch_python_pipeline.py $images $work/python.csv")
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) cores"
# Exit status 3 would mean failed images: none of these may fail.
hyperfine --warmup 1 --runs "${RUNS:-3}" --export-json "$work/times.json" "${runs[@]}" > "$work/hyperfine.txt"
echo "load after:  $(cut -d' ' -f1-3 /proc/loadavg)"
"$python" - "$work/times.json" "$count" <<'PY'
import json, sys
results = json.load(open(sys.argv[1]))["results"]
count = int(sys.argv[2])
rate = {r["command"]: count / r["mean"] for r in results}
one, python = rate["jobs 1"], rate["python"]
print(f"{'':10} {'images/s':>9} {'vs 1 job':>9} {'vs python':>10}  (mean of runs, ± stddev s)")
for r in results:
    name = r["command"]
    print(f"{name:10} {rate[name]:9.2f} {rate[name] / one:8.2f}x {rate[name] / python:9.2f}x  "
          f"({r['mean']:.2f} s ± {r['stddev'] or 0:.2f})")
PY
