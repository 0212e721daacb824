#!/usr/bin/env bash
# Memory benchmark: the proportional set size (PSS) of every Tavix process,
# idle, with the audience output on: the operator window (main) and the output
# window's process. A warm start (the first run makes the library), the
# audience output turned on once the window is shown, then read after the
# program has been idle for a few seconds; median of the runs. PSS shares
# the pages of libraries among the processes mapping them, so it is lower on a
# machine running other Qt programs; the RSS beside it counts them whole.
#   bench/memory/run.sh [build-dir] [runs]
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
runs=${2:-3}
bin="$build/bin/tavix"
[ -x "$bin" ] || { echo "memory: no program at $bin (build the tavix target first)" >&2; exit 1; }
command -v Xvfb >/dev/null || { echo "memory: Xvfb is missing (tools/install-deps.sh)" >&2; exit 1; }

data=$(mktemp -d)
. "$(dirname "$0")/../xvfb.sh"
start_xvfb "$data" memory
export QT_QPA_PLATFORM=xcb XDG_DATA_HOME="$data/xdg" TAVIX_REDUCED_MOTION=1

# PSS (or another smaps_rollup field) of one process in kB.
pss_kb() { awk -v f="${2:-Pss}:" '$1 == f { print $2 }' "/proc/$1/smaps_rollup"; }

# Prints "<main PSS kB> <output PSS kB> <processes> <RSS of all kB>", or fails with the program's output.
run_once() {
  local settle_s=$1 out="$data/out.log" pid total_children=0 child_kb=0 main_kb rss_kb
  : >"$out"
  TAVIX_BENCH_AUDIENCE_IDLE_MS=$((settle_s * 1000 + 4000)) "$bin" >"$out" 2>"$data/stderr.log" &
  pid=$!
  for _ in $(seq 600); do grep -q '^audience-on' "$out" && break; kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
  if ! grep -q '^audience-on' "$out"; then
    echo "memory: the audience output did not come on; the program printed:" >&2
    cat "$out" >&2; tail -n 20 "$data/stderr.log" >&2
    kill "$pid" 2>/dev/null || true
    return 1
  fi
  sleep "$settle_s"
  main_kb=$(pss_kb "$pid")
  rss_kb=$(pss_kb "$pid" Rss)
  for c in $(cat /proc/"$pid"/task/*/children 2>/dev/null); do
    [ -r "/proc/$c/smaps_rollup" ] || continue
    child_kb=$((child_kb + $(pss_kb "$c")))
    rss_kb=$((rss_kb + $(pss_kb "$c" Rss)))
    total_children=$((total_children + 1))
  done
  wait "$pid" || true
  echo "$main_kb $child_kb $((total_children + 1)) $rss_kb"
}

run_once 1 >/dev/null # first run: creates the library and installs the Bibles
build_type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build/CMakeCache.txt" 2>/dev/null || true)
results=()
for _ in $(seq "$runs"); do results+=("$(run_once 3)"); done
printf '%s\n' "${results[@]}" | awk '{ print $1 + $2, $1, $2, $3, $4 }' | sort -n | awk -v type="${build_type:-unknown}" '
  { all[NR]=$1; main[NR]=$2; out[NR]=$3; procs[NR]=$4; rss[NR]=$5 }
  END { m=int((NR+1)/2);
        printf "%s build, idle with the audience output on (%d processes): PSS all=%.1f MiB (main %.1f MiB + output %.1f MiB), RSS all=%.1f MiB, median of %d\n",
        type, procs[m], all[m]/1024, main[m]/1024, out[m]/1024, rss[m]/1024, NR }'
