#!/usr/bin/env bash
# The Release build's debug information as a person reads it after a crash of what shipped: a
# crash of the Release Tarvel.exe comes back from scripts/symbolize as our function and a source
# file of the checkout, every compile unit of every shipped file names a file that is there, gdb
# given the README's command shows a frame's source line, and no test-only code ships.
#
#   scripts/release_debug_test.sh BUILD REPORT
#
# BUILD is the windows-release build folder (its bundle/, debug/, application/ and bin/), REPORT
# the JUnit report to write (read by scripts/test). Runs from the checkout's root, as the README's
# commands do, in the Wine prefix and on the display that scripts/wine-run is given. Exits
# non-zero when a case failed.
set -uo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$1
report=$2
objdump=x86_64-w64-mingw32-objdump
cd "$here" || exit 1

work=$(mktemp -d "${TMPDIR:-/tmp}/tarvel-release-debug-test.XXXXXX")
trap 'rm -rf "$work"' EXIT

# The Windows path of a path of this machine (Wine shows the root as drive Z:).
windows_path() { echo "Z:${1//\//\\}"; }
# line_of FILE TEXT: the number of FILE's first line that holds TEXT.
line_of() { grep -n -F -- "$2" "$1" | head -n 1 | cut -d: -f1; }
# The PE files of the bundle, one a line.
bundle_files() { find "$build/bundle" -type f \( -name '*.exe' -o -name '*.dll' -o -name '*.so' \); }

test_a_release_crash_names_our_function_and_source_line() {
  local source=platform/application/crashing_application_probe.cpp
  local copy="$work/Tarvel bundle é" trigger="$work/crash-now" local_app_data reports text
  # The application library crashes on a thread of its own once the trigger file is there: at
  # once, since it is there before the start.
  cp -r "$build/bundle" "$copy"
  cp "$build/application/crashing_app.so" "$copy/data/app.so"
  : >"$trigger"
  local_app_data=$("$here/scripts/wine-run" cmd /c echo %LOCALAPPDATA% 2>/dev/null | tr -d '\r')
  [ -n "$local_app_data" ] || { echo "no %LOCALAPPDATA% in the Wine prefix"; return 1; }
  local_app_data=$("$here/scripts/wine-run" winepath -u "$local_app_data" 2>/dev/null)
  reports="$local_app_data/tarvel-crash-reports"
  # The prefix is the tests' own, shared by all of them: what the program leaves there (the
  # reports, its heartbeat folder) goes again.
  rm -rf "$reports"
  local before
  before=$(ls -A "$local_app_data")
  local code=0
  timeout 120 "$here/scripts/wine-run" "$copy/Tarvel.exe" "--crash-when=$(windows_path "$trigger")" \
    >"$work/crash.out" 2>&1 || code=$?
  cp -r "$reports" "$work/reports" 2>/dev/null
  local entry
  while IFS= read -r entry; do
    grep -q -x -F -- "$entry" <<<"$before" || rm -rf "${local_app_data:?}/$entry"
  done < <(ls -A "$local_app_data")
  reports="$work/reports"
  # Wine gives the low byte of the exit code: 0xC0000005, an access violation.
  [ "$code" -eq 5 ] || { echo "Tarvel.exe exited with $code, not 0xC0000005"; cat "$work/crash.out"; return 1; }
  text=$(find "$reports" -name 'crash-*.txt' | head -n 1)
  [ -n "$text" ] || { echo "no crash report in $reports"; return 1; }
  cp "$text" "$work/report.txt"
  "$here/scripts/symbolize" "$work/report.txt" >"$work/symbolized.txt" 2>"$work/symbolize.err" || {
    echo "symbolize failed:"
    cat "$work/symbolize.err" "$work/symbolized.txt"
    return 1
  }
  local expected
  expected="^  #0 app\.so\+0x[0-9a-f]+ in CrashingApplicationNullDereference(\(\))? at $source:$(line_of "$source" '*target = 42;')$"
  grep -q -E -- "$expected" "$work/symbolized.txt" || {
    echo "no line matching: $expected"
    cat "$work/symbolized.txt"
    return 1
  }
  # Every place of our code that it names is a file of the checkout, from its root.
  local place failed=0
  while read -r place; do
    [ -f "$place" ] || { echo "names $place, which is not a file of the checkout"; failed=1; }
  done < <(sed -n -E 's/.* at ([^/][^:]*):[0-9]+( \(discriminator [0-9]+\))?$/\1/p' "$work/symbolized.txt")
  [ "$failed" -eq 0 ] || cat "$work/symbolized.txt"
  return $failed
}

# Each compile unit's name, read from the debug file, joined to its compile folder: ours (built
# here: a compile folder relative to the checkout's root) must name a file of the checkout; the
# prebuilt libraries' (the C and C++ runtime's, an absolute compile folder of the machine that
# built them) must not name this checkout's folder.
test_every_compile_unit_names_a_file_of_the_checkout() {
  local file name debug_file failed=0 ours
  while IFS= read -r file; do
    name=$(basename "$file")
    debug_file="$build/debug/$name.debug"
    "$objdump" --dwarf=info --dwarf-depth=1 "$debug_file" >"$work/units.txt" 2>/dev/null || {
      echo "$name: cannot read $debug_file"
      failed=1
      continue
    }
    ours=$(python3 - "$name" "$here" "$work/units.txt" 2>"$work/units.err" <<'PY'
import os
import re
import sys

name, root, path = sys.argv[1:]
units = []
for line in open(path, encoding="utf-8", errors="replace"):
    if "DW_TAG_compile_unit" in line:
        units.append({})
    match = re.search(r"DW_AT_(name|comp_dir)\s*:(?: \(.*?\):)? (.*)$", line)
    if match and units and match[1] not in units[-1]:
        units[-1][match[1]] = match[2].strip()
ours = 0
for unit in units:
    folder, source = unit.get("comp_dir", ""), unit.get("name", "")
    if os.path.isabs(folder):
        if folder.startswith(root) or source.startswith(root):
            print(f"{name}: a compile unit names the checkout's folder: {folder} {source}",
                  file=sys.stderr)
        continue
    ours += 1
    joined = os.path.normpath(os.path.join(folder, source))
    if folder != "." or not os.path.isfile(os.path.join(root, joined)):
        print(f"{name}: a compile unit names {joined} (compile folder {folder!r}), not a file "
              f"of the checkout", file=sys.stderr)
print(ours)
PY
    )
    if [ -s "$work/units.err" ]; then
      head -n 5 "$work/units.err"
      failed=1
    fi
    if [ "${ours:-0}" -eq 0 ]; then
      echo "$name: no compile unit of ours in $debug_file"
      failed=1
    fi
  done < <(bundle_files)
  return $failed
}

# The README's command, from the checkout's root: gdb finds the stripped program's debug file
# through the folder it is given, and shows the source of a frame's function.
test_gdb_shows_the_source_line_of_a_frame() {
  local line
  line=$(line_of runner/main.cpp 'wWinMain(')
  gdb -batch -nx -iex "set debug-file-directory $build/debug" \
    -ex 'info line wWinMain' -ex 'list wWinMain' "$build/bundle/Tarvel.exe" >"$work/gdb.out" 2>&1
  if ! grep -q -E "^Line $line of \"runner/main\.cpp\"" "$work/gdb.out" ||
    ! grep -q -F -- "$line"$'\t'"$(sed -n "${line}p" runner/main.cpp)" "$work/gdb.out"; then
    echo "gdb does not list wWinMain at runner/main.cpp:$line:"
    cat "$work/gdb.out"
    return 1
  fi
}

# The engine's test-only exports (engine_testing.h) are in the copy the tests load and nowhere in
# what ships: neither exported by the bundle's DLL nor compiled into it.
test_the_bundle_holds_no_test_only_code() {
  local exports function failed=0
  mapfile -t exports < <(sed -n -E 's/^FLUTTER_EXPORT .*[ *](Tarvel[A-Za-z]+)\(.*/\1/p' \
    platform/flutter/embedder/engine_testing.h)
  [ "${#exports[@]}" -gt 3 ] || { echo "no test-only exports read from engine_testing.h"; return 1; }
  "$objdump" -p "$build/bundle/flutter_windows.dll" >"$work/shipped-exports.txt"
  "$objdump" -p "$build/bin/flutter_windows.dll" >"$work/testing-exports.txt"
  for function in "${exports[@]}"; do
    if grep -q -E "\] $function$" "$work/shipped-exports.txt"; then
      echo "the shipped flutter_windows.dll exports $function"
      failed=1
    fi
    if ! grep -q -E "\] $function$" "$work/testing-exports.txt"; then
      echo "the tests' flutter_windows.dll does not export $function"
      failed=1
    fi
  done
  local file
  while IFS= read -r file; do
    if "$objdump" --dwarf=info --dwarf-depth=1 "$build/debug/$(basename "$file").debug" 2>/dev/null |
      grep -q -E 'DW_AT_name .*(engine_testing|_test|testing/)'; then
      echo "$(basename "$file") holds code of the tests"
      failed=1
    fi
  done < <(bundle_files)
  return $failed
}

cases=(
  test_a_release_crash_names_our_function_and_source_line
  test_every_compile_unit_names_a_file_of_the_checkout
  test_gdb_shows_the_source_line_of_a_frame
  test_the_bundle_holds_no_test_only_code
)
# shellcheck source=lib/junit_cases.sh
. "$here/scripts/lib/junit_cases.sh"
tarvel_run_cases ReleaseDebug "$report" "${cases[@]}"
