#!/usr/bin/env bash
# Runs a test program on a real X server: the one in DISPLAY when it answers,
# else a private Xvfb through xvfb-run. Exits 77 (skipped) only when no X
# server can be had at all.
set -u
program="$1"; shift
export QT_QPA_PLATFORM=xcb
# Output windows animate their fades; the suites' default of reduced motion
# would skip them.
export TAVIX_REDUCED_MOTION=0
if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
    exec "$program" "$@"
fi
if command -v xvfb-run >/dev/null 2>&1 && command -v Xvfb >/dev/null 2>&1; then
    exec xvfb-run -a -s "-screen 0 1920x1080x24" "$program" "$@"
fi
echo "skipped: no X server (DISPLAY unset or not answering, and no xvfb-run)"
exit 77
