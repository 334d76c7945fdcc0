#!/usr/bin/env bash
# An end-to-end test of the packages under Wine, in a Wine prefix of its own, made anew each
# run, on an Xvfb display of its own:
#
#   packaging/wine_package_test.sh TEST BUILD_FOLDER REPORT
#
# TEST is packaging/TEST.py: package_test (what a Windows user gets: the per-user installer,
# the zip, the signatures, the hardening and the reproducible build) or msi_test (what a managed
# machine gets: the per-machine MSI and the winget manifest). BUILD_FOLDER is the Windows Release
# build (its bundle, tools and debug files), REPORT the JUnit report to write (read by
# scripts/test).
set -uo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
test=$1
build=$(cd "$2" && pwd)
report=$3

# wineprefix-package, wineprefix-msi.
export TARVEL_WINEPREFIX="$build/wineprefix-${test%_test}"
rm -rf "$TARVEL_WINEPREFIX"
unset DISPLAY
# shellcheck source=../scripts/lib/display.sh
. "$here/scripts/lib/display.sh"
trap tarvel_display_stop EXIT
tarvel_display_start --own || exit 1
# Wine's menu builder would copy every Start-menu shortcut into the Linux desktop's menus, in the
# home folder of whoever runs the test.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
python3 "$here/packaging/$test.py" "$build" "$report"
