#!/usr/bin/env bash
# Installs the dependencies, builds the library and runs the demo against
# the simulated KNX RF transceiver.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
source scripts/env.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$JOBS" --target vostrel vostrel_java vostrel_testbed vostrel_demo
cmake --build build --target run_demo
