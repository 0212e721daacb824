# Sourced by the benchmark scripts: start_xvfb WORKDIR NAME starts one virtual
# X server for the whole benchmark (its own start is not counted), exports
# DISPLAY and stops the server and removes WORKDIR on exit. Xvfb picks a free
# display itself and writes its number once it is ready, so benchmarks and
# tests starting X servers side by side never collide.
start_xvfb() {
  local work=$1 name=$2
  Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  trap 'kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null; rm -rf "'"$work"'"' EXIT
  for _ in $(seq 200); do [ -s "$work/display" ] && break; sleep 0.05; done
  local display
  display=$(tr -dc '0-9' <"$work/display")
  [ -n "$display" ] || { echo "$name: Xvfb did not start:" >&2; cat "$work/xvfb.log" >&2; exit 1; }
  export DISPLAY=":$display"
}
