#!/usr/bin/env bash
# Builds the Release bundle a second time from the same sources in another folder, for the check
# that the build gives the same bytes wherever and whenever it runs (package_test.py):
#
#   packaging/second_build.sh FOLDER
#
# Copies the sources git knows (committed or not, but the fuzz corpora) into a checkout folder
# under FOLDER whose path holds spaces and letters beyond ASCII, as a person's may, configures the
# windows-release preset there and builds the bundle; prints the bundle's folder last. The
# libraries of scripts/setup are used where they are (.cache).
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
folder=$1
sources="$folder/tarvel builds/zweite Ausführung é"
rm -rf "$sources"
mkdir -p "$sources"
# The files that are there (a file deleted but not yet committed is not).
(cd "$here" && git ls-files -z --cached --others --exclude-standard) |
  while IFS= read -r -d '' name; do
    case "$name" in fuzz/corpus/*) continue ;; esac
    [ -f "$here/$name" ] && printf '%s\0' "$name"
  done |
  tar -C "$here" --null -T - -cf - | tar -C "$sources" -xf -
ln -s "$(cd "$here/.cache" && pwd -P)" "$sources/.cache"
cd "$sources"
cmake --preset windows-release >/dev/null
cmake --build --preset windows-release --target tarvel_bundle >/dev/null
echo "$sources/build/windows-release/bundle"
