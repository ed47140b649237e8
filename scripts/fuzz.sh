#!/usr/bin/env bash
# Builds every fuzz/*.cpp as a libFuzzer target with clang 14, AddressSanitizer
# and UndefinedBehaviorSanitizer against the kit's sources, and runs each for a
# bounded time (FUZZ_SECONDS, default 60). Fails on a crash, a hang (an input
# taking longer than FUZZ_TIMEOUT seconds, default 10) or a sanitizer report.
set -euo pipefail
cd "$(dirname "$0")/.."
SECONDS_PER_TARGET="${FUZZ_SECONDS:-60}"
TIMEOUT_PER_INPUT="${FUZZ_TIMEOUT:-10}"
OUT=build-fuzz
CXX=clang++-14
JOBS="${JOBS:-$(nproc 2>/dev/null || echo 4)}"
[ "$JOBS" -gt 8 ] && JOBS=8

shopt -s nullglob
targets=(fuzz/*.cpp)
if [ ${#targets[@]} -eq 0 ]; then
  echo "fuzz.sh: no targets"
  exit 0
fi

mkdir -p "$OUT/obj" "$OUT/corpus"
FLAGS=(-std=c++17 -g -O1 -fno-omit-frame-pointer -fsanitize=address,undefined -fno-sanitize-recover=undefined -I.)

# The kit, compiled once for every target.
objects=()
pids=()
for src in $(find zadode -name '*.cpp' | sort); do
  obj="$OUT/obj/$(echo "$src" | tr '/' '_').o"
  objects+=("$obj")
  if [ ! -f "$obj" ] || [ "$src" -nt "$obj" ]; then
    "$CXX" "${FLAGS[@]}" -fsanitize=fuzzer-no-link -c "$src" -o "$obj" &
    pids+=($!)
    if [ ${#pids[@]} -ge "$JOBS" ]; then wait "${pids[0]}"; pids=("${pids[@]:1}"); fi
  fi
done
for p in "${pids[@]}"; do wait "$p"; done
rm -f "$OUT/libkit.a"
ar rcs "$OUT/libkit.a" "${objects[@]}"

status=0
for src in "${targets[@]}"; do
  name=$(basename "$src" .cpp)
  "$CXX" "${FLAGS[@]}" -fsanitize=fuzzer "$src" "$OUT/libkit.a" -lPocoFoundation -lpthread -o "$OUT/$name"
  mkdir -p "$OUT/corpus/$name"
  echo "fuzz.sh: running $name for ${SECONDS_PER_TARGET}s"
  if ! (cd "$OUT" && "./$name" -max_total_time="$SECONDS_PER_TARGET" -timeout="$TIMEOUT_PER_INPUT" \
          -print_final_stats=1 "corpus/$name" > "$name.log" 2>&1); then
    echo "fuzz.sh: $name FAILED; see $OUT/$name.log"
    tail -n 40 "$OUT/$name.log"
    status=1
  fi
done
exit $status
