#!/usr/bin/env bash
# Start-up benchmark: time from starting the program to the application being
# shown (warm: the data folder and database already exist), median of 10, and
# the resident memory once idle. One virtual X server serves every run, so its
# own start is not counted. Any failed run stops the benchmark with what the
# program printed.
#   bench/startup/run.sh [build-dir] [presentations]
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
count=${2:-0}
bin="$build/bin/tavix"
[ -x "$bin" ] || { echo "startup: no program at $bin (build the tavix target first)" >&2; exit 1; }
for tool in Xvfb sqlite3; do
  command -v "$tool" >/dev/null || { echo "startup: $tool is missing (tools/install-deps.sh)" >&2; exit 1; }
done

data=$(mktemp -d)
. "$(dirname "$0")/../xvfb.sh"
start_xvfb "$data" startup

export QT_QPA_PLATFORM=xcb XDG_DATA_HOME="$data/xdg" TAVIX_BENCH_EXIT_WHEN_SHOWN=1 \
  TAVIX_REDUCED_MOTION=1

# Prints "<start-to-shown ms> <idle RSS kB>", or fails with the program's output.
run_once() {
  local start out status=0 shown rss
  start=$(date +%s%3N)
  out=$(timeout 60 "$bin" 2>"$data/stderr.log") || status=$?
  shown=$(sed -n 's/^shown-epoch-ms=//p' <<<"$out")
  rss=$(sed -n 's/^idle-rss-kb=//p' <<<"$out")
  if [ "$status" -ne 0 ] || [ -z "$shown" ] || [ -z "$rss" ]; then
    echo "startup: run failed (exit status $status); the program printed:" >&2
    printf '%s\n' "$out" >&2
    tail -n 20 "$data/stderr.log" >&2
    return 1
  fi
  echo "$((shown - start)) $rss"
}

run_once >/dev/null # first run: creates the library and installs the Bibles
db="$XDG_DATA_HOME/Tavix/tavix.db"
[ -f "$db" ] || { echo "startup: the first run made no database at $db" >&2; exit 1; }
if [ "$count" -gt 0 ]; then
  sqlite3 "$db" "
    BEGIN;
    WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i < $count)
    INSERT INTO slide_decks (id, name, workspace_id, updated_at) SELECT 'deck_' || i, 'Deck ' || i, 'org.default', 0 FROM n;
    WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i < $count)
    INSERT INTO presentations (id, deck_id, title, workspace_id, type, created_at, updated_at)
    SELECT 'bench_' || i, 'deck_' || i, 'Presentation ' || i, 'org.default', 'presentation', 0, 0 FROM n;
    COMMIT;"
  echo "startup: $(sqlite3 "$db" 'SELECT count(*) FROM presentations') presentations in the library" >&2
fi
build_type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build/CMakeCache.txt" 2>/dev/null || true)
results=()
for _ in $(seq 10); do results+=("$(run_once)"); done
printf '%s\n' "${results[@]}" | sort -n | awk -v n="$count" -v type="${build_type:-unknown}" '
  { ms[NR]=$1; rss[NR]=$2 }
  END { printf "%s build, presentations=%d: start-to-shown median=%d ms (min %d, max %d); idle RSS median=%d MB\n",
        type, n, ms[int((NR+1)/2)], ms[1], ms[NR], rss[int((NR+1)/2)]/1024 }'
