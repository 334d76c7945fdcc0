# shellcheck shell=bash
# Shared by the shell test scripts (sourced, not run): runs test cases that are shell functions
# and writes their JUnit report, which scripts/test counts.
#
#   tarvel_run_cases SUITE REPORT CASE...
#       runs each CASE (a function; it fails by returning non-zero, and what it prints is the
#       failure's message), prints GoogleTest-like OK and FAILED lines, writes REPORT with
#       SUITE as the test suite's and class's name, and returns non-zero when a case failed.

tarvel_xml_escape() { sed -e 's/&/\&amp;/g' -e 's/</\&lt;/g' -e 's/>/\&gt;/g' -e 's/"/\&quot;/g'; }

tarvel_run_cases() {
  local suite=$1 report=$2
  shift 2
  local case started message outcome seconds failures=0 testcases=""
  for case in "$@"; do
    started=$EPOCHREALTIME
    if message=$("$case" 2>&1); then
      outcome=""
      echo "[       OK ] $case"
    else
      failures=$((failures + 1))
      outcome="<failure message=\"$(echo "$message" | head -n 1 | tarvel_xml_escape)\">"
      outcome+="$(echo "$message" | tarvel_xml_escape)</failure>"
      echo "[  FAILED  ] $case"
      echo "$message"
    fi
    seconds=$(awk -v s="$started" -v e="$EPOCHREALTIME" 'BEGIN { printf "%.3f", e - s }')
    testcases+="    <testcase name=\"$case\" classname=\"$suite\" time=\"$seconds\">"
    testcases+="$outcome</testcase>"$'\n'
  done
  mkdir -p "$(dirname "$report")"
  cat >"$report" <<XML
<?xml version="1.0" encoding="UTF-8"?>
<testsuites tests="$#" failures="$failures" disabled="0" errors="0" name="AllTests">
  <testsuite name="$suite" tests="$#" failures="$failures" disabled="0" errors="0">
$testcases  </testsuite>
</testsuites>
XML
  [ "$failures" -eq 0 ]
}
