# Shared by scripts/test and scripts/run (sourced, not run): a display for Wine's windows and
# the build's own Wine prefix with one wineserver that stays up for the whole run, so that a
# Windows process starts in well under a second. Call tarvel_display_stop when done (the
# callers do it from an EXIT trap); it ends only what tarvel_display_start started.
#
#   tarvel_display_start [--own]   sets and exports TARVEL_DISPLAY and TARVEL_WINEPREFIX;
#                                  starts Xvfb unless a display exists (always with --own, so
#                                  that tests never draw on a person's screen); sets
#                                  tarvel_display_headless=1 when it started Xvfb
#   tarvel_display_stop            ends the wineserver and the Xvfb that were started

tarvel_display_here=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
tarvel_display_xvfb_pid=""
tarvel_display_headless=0

tarvel_display_start() {
  local own=0
  [ "${1:-}" = "--own" ] && own=1
  if [ "$own" -eq 0 ] && [ -n "${DISPLAY:-}" ]; then
    export TARVEL_DISPLAY="$DISPLAY"
  else
    # Xvfb picks a free display itself and writes its number once it accepts clients: no
    # guessing of numbers, no sleeping.
    local fifo
    fifo=$(mktemp -u "${TMPDIR:-/tmp}/tarvel-xvfb.XXXXXX")
    mkfifo "$fifo"
    Xvfb -displayfd 3 -screen 0 2560x1600x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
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
  # The first start of a new prefix sets it up (many seconds); done here, before anything is
  # timed. Later starts find it ready.
  "$tarvel_display_here/scripts/wine-run" wineboot --init >/dev/null 2>&1 || true
}

tarvel_display_stop() {
  if [ -n "${TARVEL_WINEPREFIX:-}" ] && [ -d "$TARVEL_WINEPREFIX" ]; then
    WINEPREFIX="$TARVEL_WINEPREFIX" wineserver -k >/dev/null 2>&1 || true
  fi
  if [ -n "$tarvel_display_xvfb_pid" ]; then
    kill "$tarvel_display_xvfb_pid" >/dev/null 2>&1 || true
    wait "$tarvel_display_xvfb_pid" 2>/dev/null || true
    tarvel_display_xvfb_pid=""
  fi
}
