#!/usr/bin/env bash
# Formats the C++ sources of the tree with clang-format 14 and the root
# .clang-format; with --check it changes nothing and lists the files that
# differ (exit 1 when any does).
set -euo pipefail
cd "$(dirname "$0")/.."
CLANG_FORMAT=${CLANG_FORMAT:-clang-format-14}
mapfile -t files < <(git ls-files 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' 'bench/*.cpp' 'bench/*.h' 'tools/*.cpp' 'tools/*.h')
if [ "${1:-}" = "--check" ]; then
  # One clang-format per file, on every CPU; the names of the files that
  # differ, sorted.
  differ=$(printf '%s\0' "${files[@]}" |
    xargs -0 -n 16 -P "$(nproc)" sh -c 'for f; do "$0" --style=file "$f" | cmp -s - "$f" || echo "$f"; done' "$CLANG_FORMAT" |
    sort)
  if [ -n "$differ" ]; then
    echo "$differ"
    exit 1
  fi
  exit 0
fi
"$CLANG_FORMAT" --style=file -i "${files[@]}"
