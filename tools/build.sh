#!/usr/bin/env bash
# Configures and builds Tavix into ./build (override with TAVIX_BUILD_DIR).
# CI=true turns warnings into errors.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${TAVIX_BUILD_DIR:-$here/build}
werror=OFF
[ "${CI:-}" = "true" ] && werror=ON
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/ccache}
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=${TAVIX_BUILD_TYPE:-RelWithDebInfo} -DTAVIX_WERROR=$werror -DTAVIX_USE_PCH=${TAVIX_USE_PCH:-OFF} >/dev/null
cmake --build "$build" --parallel "$(nproc)" "$@"
