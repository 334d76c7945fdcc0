# shellcheck shell=bash
# Shared by scripts/test, scripts/run and scripts/bench (sourced, not run): a display for Wine's
# windows and a Wine prefix of the build's own with one wineserver and Wine's session services
# that stay up for the whole run, so that a Windows process starts in well under a second. Call
# tarvel_display_stop when done (the callers do it from an EXIT trap); it ends only what
# tarvel_display_start started.
#
#   tarvel_display_start [--own] [--no-wait] [--screen WIDTHxHEIGHT]
#       sets and exports TARVEL_DISPLAY and TARVEL_WINEPREFIX; starts Xvfb unless a display
#       exists (always with --own, so that tests never draw on a person's screen), with a
#       screen of 2560x1600 pixels or the size given, and sets tarvel_display_headless=1 when it
#       did. Then readies the prefix: sets it up when it is
#       new, lets Wine manage the windows where no window manager runs (see below) and starts
#       Wine's session (services, desktop), which the first Windows program of a session would
#       otherwise wait for, seconds on end. With --no-wait that goes on in the background while
#       the caller does other work; tarvel_display_wait waits for it.
#   tarvel_display_wait      waits until the prefix is ready
#   tarvel_display_stop      ends the wineserver and the Xvfb that were started

tarvel_display_here=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
tarvel_display_xvfb_pid=""
tarvel_display_prepare_pid=""
tarvel_display_headless=0

tarvel_display_start() {
  local own=0 wait=1 screen=2560x1600
  while [ $# -gt 0 ]; do
    case "$1" in
      --own) own=1 ;;
      --no-wait) wait=0 ;;
      --screen) screen=$2; shift ;;
    esac
    shift
  done
  if [ "$own" -eq 0 ] && [ -n "${DISPLAY:-}" ]; then
    export TARVEL_DISPLAY="$DISPLAY"
  else
    # Xvfb picks a free display itself and writes its number once it accepts clients: no
    # guessing of numbers, no sleeping.
    local fifo
    fifo=$(mktemp -u "${TMPDIR:-/tmp}/tarvel-xvfb.XXXXXX")
    mkfifo "$fifo"
    Xvfb -displayfd 3 -screen 0 "${screen}x24" -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
    tarvel_display_xvfb_pid=$!
    local number=""
    read -r -t 60 number <"$fifo" || true
    rm -f "$fifo"
    if [ -z "$number" ]; then
      echo "display: Xvfb did not start" >&2
      return 1
    fi
    export TARVEL_DISPLAY=":$number"
    tarvel_display_headless=1
  fi

  export TARVEL_WINEPREFIX="${TARVEL_WINEPREFIX:-$tarvel_display_here/build/windows/wineprefix}"
  mkdir -p "$TARVEL_WINEPREFIX"
  WINEPREFIX="$TARVEL_WINEPREFIX" WINEDEBUG=-all wineserver -p >/dev/null 2>&1 || true
  # Every Wine process of the session inherits the output of the first: /dev/null here, so that
  # no pipe of the caller's stays open behind a program that has ended.
  tarvel_display_prepare "$tarvel_display_headless" </dev/null >/dev/null 2>&1 &
  tarvel_display_prepare_pid=$!
  [ "$wait" -eq 0 ] || tarvel_display_wait
}

tarvel_display_wait() {
  [ -n "$tarvel_display_prepare_pid" ] || return 0
  wait "$tarvel_display_prepare_pid" 2>/dev/null || true
  tarvel_display_prepare_pid=""
}

# tarvel_display_prepare <headless>: the Wine part of tarvel_display_start. wineboot --init sets
# up a new prefix (many seconds) and, in a prefix that is ready, only starts the session.
tarvel_display_prepare() {
  local wine_run="$tarvel_display_here/scripts/wine-run"
  "$wine_run" wineboot --init || true
  # Wine's own fonts (Tahoma for captions and dialogs, Marlett for the caption buttons) where
  # Wine looks for a Windows system's fonts: Debian's Wine installs them apart, where it does not
  # look, and draws the buttons as letters without them.
  local font fonts="$TARVEL_WINEPREFIX/drive_c/windows/Fonts"
  mkdir -p "$fonts"
  for font in /usr/share/wine/fonts/*.ttf; do
    [ -e "$font" ] && [ ! -e "$fonts/${font##*/}" ] && ln -s "$font" "$fonts/${font##*/}"
  done
  # Where no window manager runs (an Xvfb display of our own), Wine manages the windows itself:
  # it draws their frames (border, caption with icon and title, buttons), and a window that goes
  # away does not wait two seconds for a window manager to withdraw it. On a person's display
  # the desktop's window manager does both, as for any program. The prefix keeps the setting,
  # so it is changed only when it differs from what the display needs. The registry file lists
  # the key as [Software\\Wine\\X11 Driver].
  local wanted=$1 current=0
  awk '/^\[/ { in_key = index($0, "[Software\\\\Wine\\\\X11 Driver]") == 1 }
       in_key && /^"Managed"="N"/ { found = 1 }
       END { exit !found }' "$TARVEL_WINEPREFIX/user.reg" && current=1
  [ "$current" = "$wanted" ] && return 0
  if [ "$wanted" = 1 ]; then
    "$wine_run" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f || true
  else
    "$wine_run" reg delete 'HKCU\Software\Wine\X11 Driver' /v Managed /f || true
  fi
}

tarvel_display_stop() {
  tarvel_display_wait
  if [ -n "${TARVEL_WINEPREFIX:-}" ] && [ -d "$TARVEL_WINEPREFIX" ]; then
    WINEPREFIX="$TARVEL_WINEPREFIX" wineserver -k >/dev/null 2>&1 || true
  fi
  if [ -n "$tarvel_display_xvfb_pid" ]; then
    kill "$tarvel_display_xvfb_pid" >/dev/null 2>&1 || true
    wait "$tarvel_display_xvfb_pid" 2>/dev/null || true
    tarvel_display_xvfb_pid=""
  fi
}
