#!/usr/bin/env bash
# Installs what is missing, builds and starts Tavix. Without a display it runs
# under a virtual X server (xvfb-run), which is how CI and headless machines see it.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/tools/install-deps.sh"
"$here/tools/build.sh" --target tavix
bin=${TAVIX_BUILD_DIR:-$here/build}/bin/tavix
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1920x1080x24" "$bin" "$@"
fi
exec "$bin" "$@"
