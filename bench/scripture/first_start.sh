#!/usr/bin/env bash
# First-start benchmark: time from starting the program with an empty data
# folder (so it creates the library and installs the shipped Bible
# translations) to the application being shown, median of N runs, each in a
# new data folder, and the resident memory once idle. The load average is
# printed beside the figures, since other work on the machine moves them.
#   bench/scripture/first_start.sh [build-dir] [runs]
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
runs=${2:-7}
bin="$build/bin/tavix"
[ -x "$bin" ] || { echo "first_start: no program at $bin (build the tavix target first)" >&2; exit 1; }
command -v Xvfb >/dev/null || { echo "first_start: Xvfb is missing (tools/install-deps.sh)" >&2; exit 1; }

work=$(mktemp -d)
. "$(dirname "$0")/../xvfb.sh"
start_xvfb "$work" first_start
export QT_QPA_PLATFORM=xcb TAVIX_BENCH_EXIT_WHEN_SHOWN=1 TAVIX_REDUCED_MOTION=1

results=()
for i in $(seq "$runs"); do
  data="$work/data$i"
  mkdir -p "$data"
  start=$(date +%s%3N)
  status=0
  out=$(XDG_DATA_HOME="$data" timeout 60 "$bin" 2>"$work/stderr.log") || status=$?
  shown=$(sed -n 's/^shown-epoch-ms=//p' <<<"$out")
  rss=$(sed -n 's/^idle-rss-kb=//p' <<<"$out")
  if [ "$status" -ne 0 ] || [ -z "$shown" ] || [ -z "$rss" ]; then
    echo "first_start: run failed (exit status $status); the program printed:" >&2
    printf '%s\n' "$out" >&2
    tail -n 20 "$work/stderr.log" >&2
    exit 1
  fi
  results+=("$((shown - start)) $rss")
  rm -rf "$data"
done
build_type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build/CMakeCache.txt" 2>/dev/null || true)
load=$(cut -d' ' -f1-3 /proc/loadavg)
median() { sort -n | awk '{ v[NR]=$1 } END { printf "%d %d %d\n", v[int((NR+1)/2)], v[1], v[NR] }'; }
read -r ms_med ms_min ms_max < <(printf '%s\n' "${results[@]}" | cut -d' ' -f1 | median)
read -r rss_med _ _ < <(printf '%s\n' "${results[@]}" | cut -d' ' -f2 | median)
echo "${build_type:-unknown} build, empty data folder: start-to-shown median=${ms_med} ms" \
  "(min ${ms_min}, max ${ms_max}, ${runs} runs); idle RSS median=$((rss_med / 1024)) MB; load ${load}"
