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
# The display number is taken under a lock in /tmp and held for the run. Xvfb's own choice
# (-displayfd) cannot be trusted here: it finds a free number by its listening socket,
# which lives in the network namespace, so two runs in two namespaces both take :0, and
# the socket file in /tmp/.X11-unix that Wine's programs (in a namespace of their own)
# connect through is then the other run's. The range is apart from test.sh's and
# wine-run.sh's fixed displays; a number whose socket or lock file is left is skipped.
n=
xvfb_pid=
for candidate in $(seq 200 999); do
  exec {display_lock}>"/tmp/halvane-own-display-$candidate.lock"
  if flock -n "$display_lock" && [ ! -e "/tmp/.X11-unix/X$candidate" ] && [ ! -e "/tmp/.X$candidate-lock" ]; then
    Xvfb ":$candidate" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 </dev/null &
    xvfb_pid=$!
    for _ in $(seq 1 400); do
      xdpyinfo -display ":$candidate" >/dev/null 2>&1 && { n=$candidate; break; }
      kill -0 "$xvfb_pid" 2>/dev/null || break
      sleep 0.05
    done
    [ -n "$n" ] && break
    kill "$xvfb_pid" 2>/dev/null
    xvfb_pid=
  fi
  exec {display_lock}>&-
done
if [ -z "$n" ]; then
  echo "own-display.sh: no X display could be started" >&2
  exit 1
fi
export DISPLAY=":$n"

export HALVANE_ISOLATED_HOME=1
"$ROOT/scripts/wine-run.sh" "$@"
rc=$?
kill "$xvfb_pid" 2>/dev/null
wait "$xvfb_pid" 2>/dev/null
exit $rc
