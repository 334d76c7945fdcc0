#!/usr/bin/env bash
# The end-to-end test of what a managed machine gets (packaging/msi_test.py), in a Wine prefix
# of its own, made anew each run, on an Xvfb display of its own:
#
#   packaging/msi_test.sh BUILD_FOLDER REPORT
#
# BUILD_FOLDER is the Windows Release build (its bundle and tools), REPORT the JUnit report to
# write (read by scripts/test).
set -uo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(cd "$1" && pwd)
report=$2

export TARVEL_WINEPREFIX="$build/wineprefix-msi"
rm -rf "$TARVEL_WINEPREFIX"
unset DISPLAY
# shellcheck source=../scripts/lib/display.sh
. "$here/scripts/lib/display.sh"
trap tarvel_display_stop EXIT
tarvel_display_start --own || exit 1
# Wine's menu builder would copy every Start-menu shortcut into the Linux desktop's menus, in the
# home folder of whoever runs the test.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
python3 "$here/packaging/msi_test.py" "$build" "$report"
