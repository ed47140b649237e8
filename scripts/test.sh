#!/usr/bin/env bash
# Installs the dependencies, builds the library and runs every test:
# the full suite on a normal build, then the C++ tests again under
# AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
source scripts/env.sh

cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DVOSTREL_SANITIZE=ON >/dev/null
cmake --build build-asan -j"$JOBS"
(cd build-asan && ctest -L cpp -j"$JOBS" --output-on-failure --timeout 600)

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$JOBS"
cd build && ctest -j"$JOBS" --output-on-failure --timeout 600
