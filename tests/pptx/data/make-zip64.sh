#!/usr/bin/env bash
# Repacks a shared test deck as a ZIP64 archive (Info-ZIP's -fz forces the
# ZIP64 records): the reader must read it like the original.
#   tests/pptx/data/make-zip64.sh ../shared/data/pptx/sld-notes.pptx tests/pptx/data/zip64-notes.pptx
set -euo pipefail
src=$(realpath "$1")
out=$(realpath -m "$2")
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
(cd "$tmp" && unzip -q "$src" && rm -f "$out" && zip -q -X -r -fz "$out" .)
