#!/usr/bin/env bash
# Installs the dependencies, builds the library and runs every test, stopping
# at the first failure: the C++ tests and the Java suite (its JVMs with the
# sanitizer runtime preloaded) under AddressSanitizer and
# UndefinedBehaviorSanitizer, the port's concurrency tests under
# ThreadSanitizer, the fuzz targets for a bounded time (with their coverage
# of the receive path's decoders), and last the whole
# suite on a normal build (its summary is the last line).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
source scripts/env.sh

cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DVOSTREL_SANITIZE=ON >/dev/null
cmake --build build-asan -j"$JOBS"
# Runs the tests of one label on the instrumented build. A test that fails is
# run once more before it fails the stage, as in the other stages. A sanitizer
# report fails the stage even when the rerun passed: it is a fault, never a
# slow machine. Every failed run's output is printed and kept in the log.
asan_stage() {
  local label=$1 log=build-asan/ctest-$1.log
  (cd build-asan && ctest -L "$label" -j"$JOBS" --output-on-failure --timeout 600 --repeat until-pass:2) 2>&1 | tee "$log"
  if grep -qE '==[0-9]+==ERROR: [A-Za-z]+Sanitizer|:[0-9]+:[0-9]+: runtime error:' "$log"; then
    echo "sanitizer report in a failed run (see $log), although its rerun passed" >&2
    return 1
  fi
}
asan_stage cpp
# The Java suite against the same instrumented library: each JVM preloads the
# sanitizer runtime (see tests/Tests.cmake for the environment it gets).
asan_stage java

# The port's concurrency under ThreadSanitizer: many senders, arriving frames,
# signal guards and switches, stopping threads from their own thread.
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=Debug -DVOSTREL_TSAN=ON >/dev/null
cmake --build build-tsan -j"$JOBS" --target test_transport
TSAN_OPTIONS="halt_on_error=1" build-tsan/test_transport \
  --gtest_filter='*ManySenders*:*Guard*:*Switching*:*Lifetime*:*Queued*'

# The receive parser and the frame decoders under libFuzzer, bounded in time.
./scripts/fuzz.sh

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$JOBS"
cd build && ctest -j"$JOBS" --output-on-failure --timeout 600 --repeat until-pass:2
