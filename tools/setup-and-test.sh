#!/usr/bin/env bash
# Installs the dependencies, builds everything and runs every test: the suite as built, the
# Python module's tests, the suite in shuffled order, the soak run, the suite again under
# AddressSanitizer and UBSan, the concurrency tests under ThreadSanitizer, and the libFuzzer
# targets (built with clang; skipped with a notice where clang is missing). Each stage prints
# its result; the summary at the end lists them all, and the exit status is 1 when any failed.
set -uo pipefail
cd "$(dirname "$0")/.."
jobs=${TILVAX_JOBS:-$(nproc)}
fuzz_seconds=${TILVAX_FUZZ_SECONDS:-20}
results=()
failed=0

# stage NAME COMMAND...: runs the command, prints and records how it went.
stage() {
  local name=$1
  shift
  local start=$SECONDS
  echo "=== $name"
  local status=0
  "$@" || status=1
  if [ $status -eq 0 ]; then
    results+=("passed  $name ($((SECONDS - start)) s)")
  else
    results+=("FAILED  $name ($((SECONDS - start)) s)")
    failed=1
  fi
  echo "=== $name: ${results[-1]%% *}"
  return $status
}

skip() {
  results+=("skipped $1: $2")
  echo "=== $1: skipped ($2)"
}

run_suite() {
  QT_QPA_PLATFORM=offscreen ctest --test-dir "$1" --output-on-failure -j"$jobs"
}

# The Python module's tests (tests/python), on Debian's interpreter, whose numpy, pandas and
# dask the module is built for; a python3 earlier on PATH may have none of them.
run_python_tests() {
  PYTHONPATH=build/python /usr/bin/python3 -m pytest -q -p no:cacheprovider tests/python
}

run_shuffled() {
  local seed=$((RANDOM % 10000 + 1))
  echo "shuffled with seed $seed"
  ./build/tests/tilvax_tests --gtest_shuffle --gtest_random_seed=$seed --gtest_brief=1 &&
    QT_QPA_PLATFORM=offscreen ./build/tests/tilvax_gui_tests --gtest_shuffle --gtest_random_seed=$seed --gtest_brief=1
}

stage "install dependencies" ./tools/install-deps.sh || exit 1

if stage "build" bash -c "cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo && cmake --build build -j$jobs"; then
  stage "test suite" run_suite build
  # install-deps installs what the module needs, so a build without it fails here.
  stage "Python tests (pytest)" run_python_tests
  stage "test suite, shuffled" run_shuffled
  stage "soak: 2000 trackbar steps" ./build/tests/tilvax-soak
else
  skip "test suite" "no build"
  skip "Python tests (pytest)" "no build"
  skip "soak" "no build"
fi

# The sanitizer build needs no benchmarks.
if stage "sanitizer build (ASan + UBSan)" bash -c \
  "cmake -S . -B build-asan -DTILVAX_SANITIZE=ON -DTILVAX_BENCH=OFF && cmake --build build-asan -j$jobs"; then
  stage "test suite under ASan + UBSan" run_suite build-asan
else
  skip "test suite under ASan + UBSan" "no sanitizer build"
fi

# Two analyses at once, under ThreadSanitizer: the headless library and that test only.
if stage "ThreadSanitizer build (concurrency tests)" bash -c \
  "cmake -S . -B build-tsan -DTILVAX_TSAN=ON && cmake --build build-tsan -j$jobs --target tilvax_concurrency_tests"; then
  stage "concurrency tests under ThreadSanitizer" ./build-tsan/tests/tilvax_concurrency_tests
else
  skip "concurrency tests under ThreadSanitizer" "no ThreadSanitizer build"
fi

# The fuzz targets need only the headless library: no windows, tests or benchmarks.
if command -v clang++ >/dev/null 2>&1; then
  if stage "fuzz build (clang, libFuzzer + ASan + UBSan)" bash -c \
    "CC=clang CXX=clang++ cmake -S . -B build-fuzz -DTILVAX_FUZZ=ON -DTILVAX_SANITIZE=ON -DTILVAX_GUI=OFF \
       -DTILVAX_BENCH=OFF -DBUILD_TESTING=OFF && cmake --build build-fuzz -j$jobs"; then
    stage "fuzz targets, ${fuzz_seconds} s each" ./tools/run-fuzzers.sh build-fuzz "$fuzz_seconds"
  else
    skip "fuzz targets" "no fuzz build"
  fi
else
  skip "fuzz targets" "clang++ is not installed (tools/install-deps.sh installs it)"
fi

echo
echo "=== summary"
printf '%s\n' "${results[@]}"
exit $failed
