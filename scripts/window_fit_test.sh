#!/usr/bin/env bash
# The shipped program's window on screens smaller than it: Tarvel.exe from the bundle on Xvfb
# screens of 1280x800 and 1024x768 at 96, 120 and 144 DPI, and on the usual 2560x1600, each case
# on a display and in a Wine session of its own (Wine's DPI is the LogPixels setting of its
# prefix, read when the session starts). The window must lie whole in its monitor's work area,
# be exactly the scaled 1280 x 720 at (10, 10) where that fits, and where it was made smaller
# fill the work area's width or height and keep its client area's aspect.
#
#   scripts/window_fit_test.sh BUNDLE WINDOW_TOOL REPORT
#
# BUNDLE is the built bundle, WINDOW_TOOL tarvel_window_tool.exe, REPORT the JUnit report to
# write (read by scripts/test). The Wine prefix is one of the build tree's own, never the user's.
# Prints each case's placement as the window tool reports it.
set -uo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bundle=$(cd "$1" && pwd) || exit 1
tool=$2
report=$3

work=$(mktemp -d "${TMPDIR:-/tmp}/tarvel-window-fit.XXXXXX")
TARVEL_WINEPREFIX="$(dirname "$bundle")/wineprefix-screens"
export TARVEL_WINEPREFIX
# shellcheck source=lib/display.sh
. "$here/scripts/lib/display.sh"
trap 'tarvel_display_stop; rm -rf "$work"' EXIT
wine_run="$here/scripts/wine-run"

# placement_on SCREEN DPI: Tarvel.exe started on a screen of SCREEN (WIDTHxHEIGHT) at DPI;
# prints the window tool's placement line of its window, then closes it.
placement_on() {
  local screen=$1 dpi=$2 log="$work/tarvel-$1-$2.log" program placement
  # The setting first, in a session that then ends: the next one reads it at its start.
  "$wine_run" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f \
    </dev/null >/dev/null 2>&1
  WINEPREFIX="$TARVEL_WINEPREFIX" wineserver -k >/dev/null 2>&1 || true
  WINEPREFIX="$TARVEL_WINEPREFIX" wineserver -w >/dev/null 2>&1 || true
  tarvel_display_start --own --screen "$screen" || return 1
  # With a console of Wine's start, as from a terminal: a failed start prints, and no box waits.
  "$wine_run" start /b /wait /unix "$bundle/Tarvel.exe" </dev/null >"$log" 2>&1 &
  program=$!
  placement=$("$wine_run" "$tool" placement 60 </dev/null 2>/dev/null | tr -d '\r')
  "$wine_run" "$tool" close </dev/null >/dev/null 2>&1
  wait "$program"
  tarvel_display_stop
  if [ -z "$placement" ]; then
    echo "no window on $screen at $dpi DPI:"
    cat "$log"
    return 1
  fi
  echo "$placement"
}

# fits_case SCREEN DPI EXPECTED: the window's rectangle on SCREEN at DPI is EXPECTED ("X Y WIDTH
# HEIGHT"), all of it lies in the work area, and it is the scaled 1280 x 720 at (10, 10) where
# that fits, else as large as the work area lets it with its client area's aspect.
fits_case() {
  local screen=$1 dpi=$2 expected=$3 placement
  placement=$(placement_on "$screen" "$dpi") || { echo "$placement"; return 1; }
  echo "$screen at $dpi DPI: $placement"
  read -r _ x y width height _ client_width client_height _ wx wy ww wh _ window_dpi \
    <<<"$placement"
  local failed=0
  if [ "$x $y $width $height" != "$expected" ]; then
    echo "the window is at $x $y $width $height, expected $expected"
    failed=1
  fi
  if [ "$window_dpi" != "$dpi" ]; then
    echo "the window was made for $window_dpi DPI, not $dpi"
    failed=1
  fi
  if [ "$x" -lt "$wx" ] || [ "$y" -lt "$wy" ] || [ $((x + width)) -gt $((wx + ww)) ] ||
      [ $((y + height)) -gt $((wy + wh)) ]; then
    echo "the window reaches out of the work area $wx $wy $ww $wh"
    failed=1
  fi
  local scale_x=$((10 * dpi / 96)) scale_width=$((1280 * dpi / 96)) scale_height=$((720 * dpi / 96))
  if [ $((scale_x + scale_width)) -le $((wx + ww)) ] && [ $((scale_x + scale_height)) -le $((wy + wh)) ]; then
    if [ "$x $y $width $height" != "$scale_x $scale_x $scale_width $scale_height" ]; then
      echo "the scaled window fits, yet it is not $scale_x $scale_x $scale_width $scale_height"
      failed=1
    fi
  elif [ "$width" != "$scale_width" ] || [ "$height" != "$scale_height" ]; then
    if [ "$width" != "$ww" ] && [ "$height" != "$wh" ]; then
      echo "made smaller than it must: $width x $height in $ww x $wh"
      failed=1
    fi
    # The client area's aspect, that of the scaled window less the same frame, within a pixel.
    local frame_width=$((width - client_width)) frame_height=$((height - client_height))
    if ! awk -v cw="$client_width" -v ch="$client_height" -v w="$((scale_width - frame_width))" \
        -v h="$((scale_height - frame_height))" \
        'BEGIN { d = cw / ch - w / h; exit !(d * d <= (w / h / ch) ^ 2 * 1.0001) }'; then
      echo "the client area $client_width x $client_height lost the aspect of" \
        "$((scale_width - frame_width)) x $((scale_height - frame_height))"
      failed=1
    fi
  fi
  return $failed
}

# Wine's frame (its own, where no window manager runs) reaches 4 pixels beyond the client area at
# the sides and the bottom and 23 at the top at 96 DPI, 5 and 33 at 144. Where the window is as wide as the screen it is only moved;
# where it is wider, the width binds: 1280 x 720 less the frame is a client area of 1272 x 693
# (1600 x 900 of 1592 x 868 at 120 DPI, 1920 x 1080 of 1910 x 1042 at 144), made as wide as the
# screen less the frame, its height to scale, rounded down, plus the frame.
test_1280x800_at_96_dpi() { fits_case 1280x800 96 "0 10 1280 720"; }
test_1280x800_at_120_dpi() { fits_case 1280x800 120 "0 12 1280 725"; }  # 868 * 1272 / 1592
test_1280x800_at_144_dpi() { fits_case 1280x800 144 "0 15 1280 730"; }  # 1042 * 1270 / 1910
test_1024x768_at_96_dpi() { fits_case 1024x768 96 "0 10 1024 580"; }    # 693 * 1016 / 1272
test_1024x768_at_120_dpi() { fits_case 1024x768 120 "0 12 1024 585"; }  # 868 * 1016 / 1592
test_1024x768_at_144_dpi() { fits_case 1024x768 144 "0 15 1024 591"; }  # 1042 * 1014 / 1910
# Room enough: exactly as scaled.
test_2560x1600_at_96_dpi() { fits_case 2560x1600 96 "10 10 1280 720"; }
test_2560x1600_at_144_dpi() { fits_case 2560x1600 144 "15 15 1920 1080"; }

cases=(
  test_1280x800_at_96_dpi
  test_1280x800_at_120_dpi
  test_1280x800_at_144_dpi
  test_1024x768_at_96_dpi
  test_1024x768_at_120_dpi
  test_1024x768_at_144_dpi
  test_2560x1600_at_96_dpi
  test_2560x1600_at_144_dpi
)
# shellcheck source=lib/junit_cases.sh
. "$here/scripts/lib/junit_cases.sh"
tarvel_run_cases WindowFit "$report" "${cases[@]}"
