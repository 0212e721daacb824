#!/usr/bin/env bash
# Records a second start of Tavix under Xvfb (no window manager) as frames,
# to look at what the screen shows between the launch card and the operator
# window. Not part of the program.
#
#   tools/startup-frames.sh <tavix binary> <out dir> [seconds] [frames per second]
#
# The first start makes the data folder and saves the window placement; the
# second start is recorded from before it begins into <out>/frame_NNNN.png.
# <out>/frames.txt lists per frame the share of pixels that are not black
# (0.000 is a wholly black screen), and the frames at which a window was
# showing before and after a wholly black run are named on the last line.
set -euo pipefail
bin=$(readlink -f "$1"); out=$2; secs=${3:-10}; fps=${4:-50}
mkdir -p "$out"; rm -f "$out"/frame_*.png "$out"/frames.txt
work=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; wait $xvfb 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 200); do [ -s "$work/display" ] && break; sleep 0.05; done
export DISPLAY=":$(tr -dc '0-9' <"$work/display")" QT_QPA_PLATFORM=xcb XDG_DATA_HOME="$work/xdg"
export XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache"
# First start: installs the library, quits a second after it is shown.
TAVIX_BENCH_EXIT_WHEN_SHOWN=1 timeout 180 "$bin" >/dev/null 2>"$out/first.log" || { cat "$out/first.log"; exit 1; }
# Half-size lossless video (cheap to record on a busy machine), then frames.
ffmpeg -loglevel error -f x11grab -draw_mouse 0 -framerate "$fps" -video_size 1920x1080 -i "$DISPLAY" \
  -t "$secs" -vf scale=960:540 -c:v ffv1 "$work/screen.mkv" &
rec=$!
# Windows mapped and unmapped on the screen, with the time they were seen.
xev -root -event substructure | while IFS= read -r line; do
  case $line in *Notify*) echo "$(date +%s.%N | cut -c1-14) $line" ;; esac
done >"$out/windows.txt" &
events=$!
sleep 1
echo "$(date +%s.%N | cut -c1-14) start" >>"$out/windows.txt"
TAVIX_BENCH_EXIT_WHEN_SHOWN=1 timeout 180 "$bin" >"$out/second.out" 2>"$out/second.log" || true
wait $rec
kill $events 2>/dev/null || true
ffmpeg -loglevel error -i "$work/screen.mkv" -start_number 0 "$out/frame_%04d.png"
python3 - "$out" <<'PY'
import glob, os, subprocess, sys
out = sys.argv[1]
files = sorted(glob.glob(os.path.join(out, "frame_*.png")))
# One pass through ffmpeg to raw grey at 1/8 size: enough to tell black from not.
w, h = 240, 135  # of the 960x540 frames
raw = subprocess.run(["ffmpeg", "-loglevel", "error", "-start_number", "0", "-i", os.path.join(out, "frame_%04d.png"),
                      "-vf", "scale=%d:%d" % (w, h), "-f", "rawvideo", "-pix_fmt", "gray", "-"],
                     capture_output=True, check=True).stdout
lit = [sum(1 for b in raw[i:i + w * h] if b > 8) / (w * h) for i in range(0, len(raw), w * h)]
with open(os.path.join(out, "frames.txt"), "w") as t:
    for f, v in zip(files, lit):
        t.write("%s %.3f\n" % (os.path.basename(f), v))
    seen = [i for i, v in enumerate(lit) if v > 0]
    gaps = []
    if seen:
        i = seen[0]
        while i < seen[-1]:
            if lit[i] == 0:
                j = i
                while lit[j] == 0:
                    j += 1
                gaps.append((i - 1, j))
                i = j
            i += 1
    t.write("black runs between shown frames: %s\n" % (", ".join("%d..%d" % g for g in gaps) or "none"))
print(open(os.path.join(out, "frames.txt")).read().splitlines()[-1])
PY
