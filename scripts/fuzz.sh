#!/usr/bin/env bash
# Builds every fuzz/*.cpp as a libFuzzer target with clang 14, AddressSanitizer
# and UndefinedBehaviorSanitizer against the kit's sources (and the library's
# own layers for the targets named in TARGET_LINK), and runs each for a
# bounded time (FUZZ_SECONDS, default 60), starting from the seed corpus kept
# in fuzz/corpus/<target>/ with the dictionary fuzz/knx.dict. Fails on a
# crash, a hang (an input taking longer than FUZZ_TIMEOUT seconds, default 10)
# or a sanitizer report. The targets are built with source-based coverage:
# after the runs the line and branch coverage of the receive path's decoders
# (CemiPeek, RfAdditionalInfo, FT12Frame, cemi/Frame) and of the S-record
# reader is printed and written to build-fuzz/coverage.txt. A target that
# needs library sources besides the kit names them in TARGET_SOURCES.
set -euo pipefail
cd "$(dirname "$0")/.."
SECONDS_PER_TARGET="${FUZZ_SECONDS:-60}"
TIMEOUT_PER_INPUT="${FUZZ_TIMEOUT:-10}"
OUT=build-fuzz
CXX=clang++-14
PROFDATA=llvm-profdata-14
COV=llvm-cov-14
JOBS="${JOBS:-$(nproc 2>/dev/null || echo 4)}"
[ "$JOBS" -gt 8 ] && JOBS=8

shopt -s nullglob
targets=(fuzz/*.cpp)
if [ ${#targets[@]} -eq 0 ]; then
  echo "fuzz.sh: no targets"
  exit 0
fi

mkdir -p "$OUT/obj" "$OUT/corpus" "$OUT/profiles"
FLAGS=(-std=c++17 -g -O1 -fno-omit-frame-pointer -fsanitize=address,undefined -fno-sanitize-recover=undefined
       -fprofile-instr-generate -fcoverage-mapping -I.)

# Compiles every .cpp under the given folders into one archive, each object
# once (again when its source is newer); extra compile flags in ARCHIVE_FLAGS.
# A target links only the archive's objects it uses.
ARCHIVE_FLAGS=()
build_archive() {
  local archive=$1 src obj
  shift
  local objects=() pids=()
  for src in $(find "$@" -name '*.cpp' | sort); do
    obj="$OUT/obj/$(echo "$src" | tr '/' '_').o"
    objects+=("$obj")
    if [ ! -f "$obj" ] || [ "$src" -nt "$obj" ]; then
      "$CXX" "${FLAGS[@]}" "${ARCHIVE_FLAGS[@]}" -fsanitize=fuzzer-no-link -c "$src" -o "$obj" &
      pids+=($!)
      if [ ${#pids[@]} -ge "$JOBS" ]; then wait "${pids[0]}"; pids=("${pids[@]:1}"); fi
    fi
  done
  for p in "${pids[@]}"; do wait "$p"; done
  rm -f "$archive"
  ar rcs "$archive" "${objects[@]}"
}

# The S-record reader's target: the reader and its non-blocking open.
declare -A TARGET_SOURCES=(
  [srec_reader_fuzzer]="updateClient/CSrecords.cpp updateClient/ImageFile.cpp"
)

# The kit, compiled once for every target.
build_archive "$OUT/libkit.a" zadode

# --- Targets that need the library's own layers beside the kit ---------------
# receive_handlers_fuzzer reaches the device monitor (access/), the localisation
# report (services/) and the sleep-mode controller (vostrel/: the JNI headers
# only, no Java VM is loaded).
JNI_HOME="${JAVA_HOME:-$(dirname "$(dirname "$(readlink -f "$(command -v javac)")")")}"
LAYER_FLAGS=(-I"$JNI_HOME/include" -I"$JNI_HOME/include/linux")
ARCHIVE_FLAGS=("${LAYER_FLAGS[@]}")
build_archive "$OUT/liblayers.a" access services vostrel
ARCHIVE_FLAGS=()
declare -A TARGET_LINK=([receive_handlers_fuzzer]="${LAYER_FLAGS[*]} $OUT/liblayers.a")
# -----------------------------------------------------------------------------

status=0
binaries=()
rm -f "$OUT"/profiles/*.profraw
for src in "${targets[@]}"; do
  name=$(basename "$src" .cpp)
  # Unquoted: the target's extra flags, sources and archives, split at spaces.
  # shellcheck disable=SC2086
  "$CXX" "${FLAGS[@]}" -fsanitize=fuzzer "$src" ${TARGET_SOURCES[$name]:-} ${TARGET_LINK[$name]:-} "$OUT/libkit.a" \
    -lPocoFoundation -lpthread -o "$OUT/$name"
  binaries+=("$OUT/$name")
  mkdir -p "$OUT/corpus/$name"
  seeds=()
  [ -d "fuzz/corpus/$name" ] && seeds=("$PWD/fuzz/corpus/$name")
  echo "fuzz.sh: running $name for ${SECONDS_PER_TARGET}s (seeds: ${seeds[*]:-none})"
  # New inputs go to the first corpus directory; the seeds in the tree stay as they are.
  if ! (cd "$OUT" && LLVM_PROFILE_FILE="profiles/$name.profraw" "./$name" -max_total_time="$SECONDS_PER_TARGET" \
          -timeout="$TIMEOUT_PER_INPUT" -dict="$PWD/../fuzz/knx.dict" -print_final_stats=1 \
          "corpus/$name" "${seeds[@]}" > "$name.log" 2>&1); then
    echo "fuzz.sh: $name FAILED; see $OUT/$name.log"
    tail -n 40 "$OUT/$name.log"
    status=1
  fi
done

# Coverage of the decoders the receive path relies on, over everything the runs executed.
profiles=("$OUT"/profiles/*.profraw)
if [ ${#profiles[@]} -gt 0 ] && command -v "$PROFDATA" >/dev/null && command -v "$COV" >/dev/null; then
  "$PROFDATA" merge -sparse "${profiles[@]}" -o "$OUT/fuzz.profdata"
  objects_args=()
  for b in "${binaries[@]:1}"; do objects_args+=(-object "$b"); done
  "$COV" report "${binaries[0]}" "${objects_args[@]}" -instr-profile="$OUT/fuzz.profdata" \
    zadode/access/CemiPeek.cpp zadode/knx/cemi/RfAdditionalInfo.cpp zadode/access/FT12Frame.cpp \
    zadode/knx/cemi/Frame.cpp updateClient/CSrecords.cpp | tee "$OUT/coverage.txt"
fi
exit $status
