#!/usr/bin/env bash
# Installs the dependencies, builds the program and starts it with the sample image open.
set -euo pipefail
cd "$(dirname "$0")/.."
./tools/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)" --target tilvax
exec ./build/tilvax samples/sample.bmp
