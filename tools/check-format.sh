#!/usr/bin/env bash
# Fails when a C++ file differs from .clang-format. The formatter is pinned to
# Debian 12's clang-format 14: another version formats some constructs apart.
# With a base commit (TAVIX_FORMAT_BASE or the first argument) only files changed
# since it are checked; otherwise every tracked C++ file is.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
fmt=$(command -v clang-format-14 || command -v clang-format || true)
if [ -z "$fmt" ]; then
  echo "check-format: clang-format-14 is not installed" >&2
  exit 1
fi
base=${1:-${TAVIX_FORMAT_BASE:-}}
if [ -n "$base" ]; then
  mapfile -t files < <(git diff --name-only --diff-filter=ACMR "$base" -- '*.cpp' '*.h')
else
  mapfile -t files < <(git ls-files '*.cpp' '*.h')
fi
bad=()
for f in "${files[@]}"; do
  [ -f "$f" ] || continue
  "$fmt" --style=file "$f" | cmp -s - "$f" || bad+=("$f")
done
if [ ${#bad[@]} -gt 0 ]; then
  echo "check-format: these files are not formatted (run: clang-format-14 -i <file>):" >&2
  printf '  %s\n' "${bad[@]}" >&2
  exit 1
fi
echo "check-format: ${#files[@]} files formatted"
