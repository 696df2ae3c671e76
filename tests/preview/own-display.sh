#!/usr/bin/env bash
# Runs one test program under Wine on an X display of its own, made for this run and ended
# with it. The preview tests read back what the screen shows, so another test's window
# must never cover theirs, and their top-most windows must never cover anyone else's.
#
# Wine starts its desktop process on the display of the first program that needs it, and
# every program of the same prefix then shares that desktop; a display that goes away with
# this run must therefore not carry the desktop of the shared prefix. The program runs in
# a prefix of its own (the wrapper's isolated mode), with its own server and desktop, which
# end by themselves once the program has ended.
set -u
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
xvfb_pid=
for n in $(seq 140 199); do
  [ -e "/tmp/.X$n-lock" ] && continue
  Xvfb ":$n" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 </dev/null &
  pid=$!
  for _ in $(seq 1 100); do
    if xdpyinfo -display ":$n" >/dev/null 2>&1; then xvfb_pid=$pid; break; fi
    kill -0 "$pid" 2>/dev/null || break   # lost the race for this number: try the next
    sleep 0.05
  done
  if [ -n "$xvfb_pid" ]; then export DISPLAY=":$n"; break; fi
  kill "$pid" 2>/dev/null
done
if [ -z "$xvfb_pid" ]; then echo "own-display.sh: no free X display" >&2; exit 1; fi

export HALVANE_ISOLATED_HOME=1
"$ROOT/scripts/wine-run.sh" "$@"
rc=$?
kill "$xvfb_pid" 2>/dev/null
wait "$xvfb_pid" 2>/dev/null
exit $rc
