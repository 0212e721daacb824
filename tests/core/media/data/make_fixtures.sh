#!/usr/bin/env bash
# Makes the small media files the media tests read: test-pattern videos in
# four containers, tones in four audio formats and pictures in four formats.
# Run it from anywhere; it writes next to itself (or into $1). Needs ffmpeg.
#   tools: ffmpeg (Debian package "ffmpeg")
set -euo pipefail
out="${1:-$(cd "$(dirname "$0")" && pwd)}"
mkdir -p "$out"
ff() { ffmpeg -nostdin -hide_banner -loglevel error -y "$@"; }

# Videos: 160x90, 1 s at 10 frames per second.
pattern="testsrc=size=160x90:rate=10:duration=1"
ff -f lavfi -i "$pattern" -c:v libx264 -preset veryfast -pix_fmt yuv420p "$out/pattern.mp4"
ff -f lavfi -i "$pattern" -c:v mpeg4 -q:v 8 "$out/pattern.mov"
ff -f lavfi -i "$pattern" -f lavfi -i "sine=frequency=440:duration=1" -c:v libx264 -preset veryfast \
   -pix_fmt yuv420p -c:a libvorbis -shortest "$out/pattern.mkv"
ff -f lavfi -i "$pattern" -c:v libvpx -b:v 100k "$out/pattern.webm"
# A recording made holding the camera upright: stored 160x90, shown 90x160.
# (The rotation tag is honoured only when remuxing, hence the copy.)
ff -i "$out/pattern.mp4" -c copy -metadata:s:v:0 rotate=90 "$out/portrait.mp4"
# Large frames that thumbnails must scale down: one frame each.
ff -f lavfi -i "color=c=blue:size=1920x1080:rate=1:duration=1" -c:v libx264 -preset veryfast -pix_fmt yuv420p "$out/full_hd.mp4"
ff -f lavfi -i "color=c=green:size=320x240:rate=1:duration=1" -c:v libx264 -preset veryfast -pix_fmt yuv420p "$out/qvga.mp4"

# Sound: 1 s of 440 Hz, mono, 8 kHz (16 kHz for mp3, whose encoder needs it).
tone="sine=frequency=440:sample_rate=8000:duration=1"
ff -f lavfi -i "$tone" "$out/tone.wav"
ff -f lavfi -i "sine=frequency=440:sample_rate=16000:duration=1" -c:a libmp3lame -b:a 32k "$out/tone.mp3"
ff -f lavfi -i "$tone" -c:a flac "$out/tone.flac"
ff -f lavfi -i "$tone" -c:a libvorbis "$out/tone.ogg"

# Pictures: 64x48 test pattern.
still="testsrc=size=64x48:rate=1:duration=1"
for ext in png jpg webp gif bmp; do
  ff -f lavfi -i "$still" -frames:v 1 "$out/still.$ext"
done

# Not media at all: bytes that only look like a video by name.
printf 'this is not a video file, only text pretending to be one\n' > "$out/corrupt.mp4"
