#!/usr/bin/env bash
# scripts/symbolize on reports of real crashes: the crash probe of the Windows build crashes in
# each way under Wine, and the frames of its reports must come back as functions and lines.
#
#   scripts/symbolize_test.sh CRASH_PROBE REPORT
#
# CRASH_PROBE is the built crash_probe.exe (it keeps its debug information, in Debug and Release
# alike), REPORT the JUnit report to write (read by scripts/test). Runs in the Wine prefix and on
# the display that scripts/wine-run is given. Exits non-zero when a case failed.
set -uo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
probe=$1
report=$2
objcopy=x86_64-w64-mingw32-objcopy
source_file="$here/crash/crash_probe.cpp"

work=$(mktemp -d "${TMPDIR:-/tmp}/tarvel-symbolize-test.XXXXXX")
trap 'rm -rf "$work"' EXIT

# The Windows path of a folder of this machine (Wine shows the root as drive Z:).
windows_path() { echo "Z:${1//\//\\}"; }
# line_of TEXT: the line of the probe's source that holds TEXT.
line_of() { grep -n -F -- "$1" "$source_file" | head -n 1 | cut -d: -f1; }
# crash PROGRAM KIND FOLDER: crashes PROGRAM in the way KIND, with its reports in FOLDER.
crash() { "$here/scripts/wine-run" "$1" "$2" "$(windows_path "$3")" >/dev/null 2>&1; }
# expect_line FILE PATTERN: FILE has a line that matches the extended regular expression.
expect_line() {
  grep -q -E -- "$2" "$1" || { echo "no line matching: $2"; cat "$1"; return 1; }
}

test_names_the_function_and_line_of_each_kind() {
  local kind failed=0
  # All at once: each waits for its minidump, which under Wine takes seconds.
  for kind in null throw-through-c pure-virtual check; do
    crash "$probe" "$kind" "$work/$kind" &
  done
  wait
  declare -A expected=(
    [null]="#0 crash_probe.exe\+0x[0-9a-f]+ in CrashProbeNullDereference(\(\))? at (.*/)?crash/crash_probe.cpp:$(line_of '*target = 42;')$"
    [throw-through-c]="#[0-9]+ crash_probe.exe\+0x[0-9a-f]+ in CrashProbeCEntry(\(\))? at (.*/)?crash/crash_probe.cpp:$(line_of 'void CrashProbeCEntry()')$"
    [pure-virtual]="#1 crash_probe.exe\+0x[0-9a-f]+ in (.*::)?Describe(\(\))? at (.*/)?crash/crash_probe.cpp:$(line_of '    Draw();')$"
    [check]="#[0-9]+ crash_probe.exe\+0x[0-9a-f]+ in CrashProbeFailedCheck(\(\))? at (.*/)?crash/crash_probe.cpp:$(line_of 'AssertLogged(apps == 1)')$"
  )
  for kind in "${!expected[@]}"; do
    if ! "$here/scripts/symbolize" "$work/$kind"/crash-*.txt "$(dirname "$probe")" \
      >"$work/$kind.out" 2>&1; then
      echo "$kind: symbolize failed"
      cat "$work/$kind.out"
      failed=1
      continue
    fi
    expect_line "$work/$kind.out" "${expected[$kind]}" || failed=1
  done
  return $failed
}

# The Release flavour's way: a stripped program that names its debug file, kept elsewhere.
test_reads_a_stripped_program_through_its_debug_link() {
  mkdir -p "$work/stripped" "$work/debug"
  cp "$probe" "$work/stripped/crash_probe.exe"
  "$objcopy" --only-keep-debug "$work/stripped/crash_probe.exe" "$work/debug/crash_probe.exe.debug"
  "$objcopy" --strip-all --add-gnu-debuglink="$work/debug/crash_probe.exe.debug" \
    "$work/stripped/crash_probe.exe"
  crash "$work/stripped/crash_probe.exe" null "$work/stripped-reports"
  local text
  text=$(echo "$work/stripped-reports"/crash-*.txt)
  expect_line "$text" "crash_probe.exe stamp 0x[0-9a-f]{8} debuglink crash_probe.exe.debug crc 0x[0-9a-f]{8}$" ||
    return 1
  "$here/scripts/symbolize" "$text" "$work/debug" >"$work/stripped.out" 2>&1 || {
    cat "$work/stripped.out"
    return 1
  }
  expect_line "$work/stripped.out" \
    "#0 crash_probe.exe\+0x[0-9a-f]+ in CrashProbeNullDereference(\(\))? at (.*/)?crash/crash_probe.cpp:$(line_of '*target = 42;')$"
}

# A debug file or program of another build gives another build's lines: refused in one line.
test_refuses_another_builds_debug_information() {
  local failed=0 text
  text=$(echo "$work/stripped-reports"/crash-*.txt)
  [ -f "$text" ] || { echo "no report of the stripped probe"; return 1; }
  mkdir -p "$work/stripped-debug"
  cp "$work/debug/crash_probe.exe.debug" "$work/stripped-debug/"
  printf 'x' >>"$work/debug/crash_probe.exe.debug"
  sed -E 's/(crash_probe.exe stamp 0x)[0-9a-f]{8}$/\100000001/' "$work/null"/crash-*.txt \
    >"$work/other-build.txt"
  local case_report case_folder
  for case_report in "$text:$work/debug" "$work/other-build.txt:$(dirname "$probe")"; do
    case_folder=${case_report#*:}
    case_report=${case_report%%:*}
    if "$here/scripts/symbolize" "$case_report" "$case_folder" >"$work/refused.out" \
      2>"$work/refused.err"; then
      echo "symbolize accepted another build's debug information for $case_report"
      failed=1
    fi
    if [ "$(wc -l <"$work/refused.err")" -ne 1 ] || ! grep -q '^symbolize: refused: ' "$work/refused.err" ||
      [ -s "$work/refused.out" ]; then
      echo "not one line of refusal:"
      cat "$work/refused.out" "$work/refused.err"
      failed=1
    fi
  done
  return $failed
}

# Each module of the frames without a debug file is named; with none of ours found, none of
# the frames can be named, and the exit code says so.
test_names_each_module_without_a_debug_file() {
  local text failed=0 code=0
  text=$(echo "$work/stripped-reports"/crash-*.txt)
  [ -f "$text" ] || { echo "no report of the stripped probe"; return 1; }
  mkdir -p "$work/empty"
  # The debug file of the stripped probe is there: only the system's modules lack one.
  "$here/scripts/symbolize" "$text" "$work/stripped-debug" >"$work/found.out" 2>"$work/found.err" ||
    code=$?
  [ "$code" -eq 0 ] || { echo "exit code $code with the debug file there"; failed=1; }
  expect_line "$work/found.err" "^symbolize: no debug file for ntdll\.dll in " || failed=1
  if grep -q "crash_probe" "$work/found.err"; then
    echo "names crash_probe.exe, whose debug file is there:"
    cat "$work/found.err"
    failed=1
  fi
  code=0
  "$here/scripts/symbolize" "$text" "$work/empty" >"$work/none.out" 2>"$work/none.err" || code=$?
  [ "$code" -eq 3 ] || { echo "exit code $code, not 3, with no debug file at all"; failed=1; }
  expect_line "$work/none.err" \
    "^symbolize: no debug file for crash_probe\.exe \(crash_probe\.exe\.debug\) in .*/empty$" ||
    failed=1
  expect_line "$work/none.err" "^symbolize: none of the frames could be named$" || failed=1
  # The report itself is still printed, its frames as they were.
  tr -d '\r' <"$text" | diff -q - "$work/none.out" >/dev/null || { echo "the report is not printed as it is"; failed=1; }
  return $failed
}

cases=(
  test_names_the_function_and_line_of_each_kind
  test_reads_a_stripped_program_through_its_debug_link
  test_refuses_another_builds_debug_information
  test_names_each_module_without_a_debug_file
)
# shellcheck source=lib/junit_cases.sh
. "$here/scripts/lib/junit_cases.sh"
tarvel_run_cases Symbolize "$report" "${cases[@]}"
