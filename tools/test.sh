#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the whole test suite.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/tools/install-deps.sh"
# CI refuses unformatted code, and includes that make modules or core's
# folders depend on each other, before spending time on the build.
if [ "${CI:-}" = "true" ]; then
  "$here/tools/check-format.sh"
  python3 "$here/tools/check-include-cycles.py" --quiet
fi
"$here/tools/build.sh"
cd "${TAVIX_BUILD_DIR:-$here/build}"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure --parallel "$(nproc)" --timeout 300
