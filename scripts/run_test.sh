#!/usr/bin/env bash
# End to end, as a person gets it: the Release bundle that scripts/run builds and starts.
#
#   scripts/run_test.sh BUNDLE DEBUG_FOLDER REPORT
#
# BUNDLE is the built bundle, DEBUG_FOLDER where its debug information went, REPORT the JUnit
# report to write (read by scripts/test). Each case runs scripts/run as a person would, on an
# Xvfb display of its own (never a person's screen) and in a Wine prefix of the build tree's
# (never the user's); broken bundles are copies in a temporary folder. Exits non-zero when a
# case failed.
set -uo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bundle=$1
debug=$2
report=$3

objdump=x86_64-w64-mingw32-objdump
# What the bundle may weigh at most, in bytes.
budget=$((20 * 1024 * 1024))
# A close that waits for a window manager takes two seconds; one that does not, milliseconds.
close_budget_ms=1000

work=$(mktemp -d "${TMPDIR:-/tmp}/tarvel-run-test.XXXXXX")
trap 'rm -rf "$work"' EXIT
TARVEL_WINEPREFIX="$(dirname "$bundle")/wineprefix-test"
export TARVEL_WINEPREFIX
# No display of a person's: scripts/run starts an Xvfb display of its own.
unset DISPLAY

# run_tarvel OUTPUT [scripts/run arguments...]: scripts/run's standard output and error in
# OUTPUT.out and OUTPUT.err, its exit code in OUTPUT.code.
run_tarvel() {
  local out=$1
  shift
  "$here/scripts/run" "$@" >"$out.out" 2>"$out.err"
  echo $? >"$out.code"
}

# The PE files of the bundle: the executable, the DLLs and the application library.
bundle_files() { find "$bundle" -type f \( -name '*.exe' -o -name '*.dll' -o -name '*.so' \); }

test_bundle_ships_without_debug_information() {
  local file name size failed=0
  while IFS= read -r file; do
    name=$(basename "$file")
    if "$objdump" -h "$file" | grep -q ' \.debug_'; then
      echo "$name holds debug sections"
      failed=1
    fi
    if ! "$objdump" -h "$debug/$name.debug" 2>/dev/null | grep -q ' \.debug_info'; then
      echo "$name has no debug information in $debug/$name.debug"
      failed=1
    fi
    if ! "$objdump" -s -j .gnu_debuglink "$file" 2>/dev/null | grep -q "$name"; then
      echo "$name does not name its debug file"
      failed=1
    fi
  done < <(bundle_files)
  size=$(du -sb "$bundle" | cut -f1)
  if [ "$size" -gt "$budget" ]; then
    echo "the bundle weighs $size bytes, more than $budget"
    failed=1
  fi
  return $failed
}

test_shows_its_window_with_a_frame_and_closes_with_zero() {
  local out="$work/framed" shot="$work/framed.png"
  run_tarvel "$out" --screenshot "$shot" --close
  local code
  code=$(cat "$out.code")
  if [ "$code" != 0 ]; then
    echo "scripts/run exited with $code"
    cat "$out.out" "$out.err"
    return 1
  fi
  grep -q '^run: the window showed' "$out.out" || { echo "the window never showed"; return 1; }
  local closed
  closed=$(sed -n 's/^run: Tarvel.exe ended \([0-9]*\) ms after it was asked to close$/\1/p' \
    "$out.out")
  if [ -z "$closed" ] || [ "$closed" -ge "$close_budget_ms" ]; then
    echo "closing took ${closed:-an unknown number of} ms, not less than $close_budget_ms"
    cat "$out.out" "$out.err"
    return 1
  fi
  [ -f "$shot" ] || { echo "no screenshot"; return 1; }
  # The caption lies in the top rows of the window's rectangle: drawn by Wine it has the
  # caption's colour, the icon and the title; without a frame it is the empty black screen
  # around the client area. The client area's own colour tells it from the content.
  local caption client
  caption=$(convert "$shot" -crop x10+0+6 +repage -format '%k %[fx:mean]' info:)
  client=$(convert "$shot" -gravity center -crop 40x40+0+0 +repage -scale 1x1\! \
    -format '%[fx:mean]' info:)
  read -r colours brightness <<<"$caption"
  # Dark as the empty screen, or as bright as the client area: no caption there.
  if [ "$colours" -lt 3 ] ||
      awk -v b="$brightness" -v c="$client" 'BEGIN { exit !(b < 0.05 || (b - c) ^ 2 < 0.0004) }'
  then
    echo "no frame: the caption rows have $colours colours, brightness $brightness" \
      "(the client area $client)"
    return 1
  fi
}

# missing_file_case NAME FILE EXPECTED_CODE EXPECTED_LINE [BREAK]: a copy of the bundle without
# FILE (or with FILE broken by the command BREAK, given the file's path) fails to start with an
# exit code matching EXPECTED_CODE, and scripts/run says why in exactly one line matching
# EXPECTED_LINE (both extended regular expressions).
missing_file_case() {
  local name=$1 file=$2 expected_code=$3 expected_line=$4 break=${5:-}
  local copy="$work/$name" out="$work/$name"
  cp -r "$bundle" "$copy.bundle"
  if [ -n "$break" ]; then
    $break "$copy.bundle/$file"
  else
    rm -rf "${copy:?}.bundle/$file"
  fi
  run_tarvel "$out" --bundle "$copy.bundle" --close
  local code lines
  code=$(cat "$out.code")
  lines=$(grep -c '^run: Tarvel.exe did not start: ' "$out.err")
  if ! [[ $code =~ ^($expected_code)$ ]] || [ "$lines" != 1 ] ||
      ! grep -Eq "^run: Tarvel.exe did not start: $expected_line\$" "$out.err"; then
    echo "without $file: exit code $code (expected $expected_code), $lines cause lines:"
    cat "$out.err"
    return 1
  fi
  # Wine's own messages go to the log, not to the terminal.
  if grep -Eq '(^|:)err:' "$out.out" "$out.err"; then
    echo "without $file: Wine's messages reached the terminal:"
    cat "$out.out" "$out.err"
    return 1
  fi
}

test_names_a_missing_plugin_library() {
  # Refused by the system before any code of the program runs: not the program's 0 or 1.
  missing_file_case missing-dll url_launcher_windows_plugin.dll '[2-9]|[1-9][0-9]+' \
    'url_launcher_windows_plugin\.dll is missing \(needed by Tarvel\.exe\)'
}

test_names_a_missing_application() {
  missing_file_case missing-app data/app.so 1 \
    'the engine cannot start: the application ".*app\.so" is missing'
}

# Half of the application library: the system's reason names it, with no placeholder left.
truncate_half() { truncate -s "$(($(stat -c %s "$1") / 2))" "$1"; }
test_names_a_truncated_application() {
  missing_file_case truncated-app data/app.so 1 \
    'the engine cannot start: the application ".*app\.so" cannot be loaded: system error [0-9]+: [^%]*' \
    truncate_half
}

test_names_a_missing_data_folder() {
  missing_file_case missing-data data 1 \
    'the engine cannot start: the folder ".*[\\/]data" is missing'
}

# The debug files of the build, found by gdb for the shipped file, wherever it lies.
test_gdb_finds_the_debug_information() {
  local copy="$work/elsewhere/Tarvel.exe" output
  mkdir -p "$(dirname "$copy")" && cp "$bundle/Tarvel.exe" "$copy"
  output=$(gdb -batch -iex "set debug-file-directory $debug" -ex 'info line wWinMain' "$copy" 2>&1)
  if ! grep -q 'of "runner/main.cpp"' <<<"$output"; then
    echo "gdb given $debug names no source line of wWinMain:"
    echo "$output"
    return 1
  fi
}

# The cases, their outcomes and the report.
cases=(
  test_bundle_ships_without_debug_information
  test_shows_its_window_with_a_frame_and_closes_with_zero
  test_names_a_missing_plugin_library
  test_names_a_missing_application
  test_names_a_truncated_application
  test_names_a_missing_data_folder
  test_gdb_finds_the_debug_information
)
# shellcheck source=lib/junit_cases.sh
. "$here/scripts/lib/junit_cases.sh"
tarvel_run_cases ReleaseBundle "$report" "${cases[@]}"
