#!/usr/bin/env bash
# Builds bench_pp7_fuzz with the address and undefined-behaviour sanitizers in
# its own build folder and runs it for SECONDS (default 600).
#   bench/pp7/run_fuzz.sh [SECONDS] [SEED]
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
build=${TAVIX_FUZZ_BUILD_DIR:-$here/build-asan}
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/ccache}
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVIX_BUILD_TESTS=OFF \
  "-DCMAKE_CXX_FLAGS=-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined" \
  "-DCMAKE_EXE_LINKER_FLAGS=-fsanitize=address,undefined" >/dev/null
cmake --build "$build" -j "${TAVIX_FUZZ_JOBS:-3}" --target bench_pp7_fuzz
ASAN_OPTIONS=detect_leaks=0 "$build/bin/bench_pp7_fuzz" "${1:-600}" "${2:-1}"
