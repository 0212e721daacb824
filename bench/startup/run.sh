#!/usr/bin/env bash
# Start-up benchmark: time from process start to the application being shown
# (warm: the data folder and database already exist), median of 10, and the
# resident memory once idle. Runs the built program under a virtual X server.
#   bench/startup/run.sh [build-dir] [presentations]
set -euo pipefail
build=${1:-build}
count=${2:-0}
bin="$build/bin/tavix"
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
export XDG_DATA_HOME="$data" TAVIX_BENCH_EXIT_WHEN_SHOWN=1 TAVIX_REDUCED_MOTION=1

run_once() {
  local start shown
  start=$(date +%s%3N)
  out=$(xvfb-run -a -s "-screen 0 1920x1080x24" "$bin" 2>/dev/null)
  shown=$(sed -n 's/^shown-epoch-ms=//p' <<<"$out")
  echo "$((shown - start)) $(sed -n 's/^idle-rss-kb=//p' <<<"$out")"
}

run_once >/dev/null # first run: creates the library and installs the Bibles
if [ "$count" -gt 0 ]; then
  sqlite3 "$data/Tavix/tavix.db" "
    WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i < $count)
    INSERT INTO slide_decks (id, name, workspace_id, updated_at) SELECT 'deck_' || i, 'Deck ' || i, 'org.default', 0 FROM n;
    WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i < $count)
    INSERT INTO presentations (id, deck_id, title, workspace_id, type, created_at, updated_at)
    SELECT 'bench_' || i, 'deck_' || i, 'Presentation ' || i, 'org.default', 'presentation', 0, 0 FROM n;"
fi
results=()
for _ in $(seq 10); do results+=("$(run_once)"); done
printf '%s\n' "${results[@]}" | sort -n | awk -v n="$count" '
  { ms[NR]=$1; rss[NR]=$2 }
  END { printf "presentations=%d start-to-shown median=%d ms (min %d, max %d); idle RSS median=%d MB\n",
        n, ms[int((NR+1)/2)], ms[1], ms[NR], rss[int((NR+1)/2)]/1024 }'
