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
# The display number must be free on the whole machine, not only in this network namespace:
# the program runs in a namespace of its own (scripts/wine-run.sh), where it reaches the X
# server only through the socket file /tmp/.X11-unix/X<n>, which every namespace shares.
# Xvfb's -displayfd judges a number by the socket it can bind in its own namespace and
# takes no lock, so runs in two namespaces both got :0 and the second one's socket file
# sent the first one's program to the other screen. The lock file /tmp/.X<n>-lock, which
# Xvfb makes atomically when given the number, is what every namespace sees.
n=
xvfb_pid=
for try in $(seq 100 499); do
  [ -e "/tmp/.X$try-lock" ] && continue
  Xvfb ":$try" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 </dev/null &
  xvfb_pid=$!
  for _ in $(seq 1 200); do
    kill -0 "$xvfb_pid" 2>/dev/null || break
    # Ours once the lock names our server (another may have taken the number meanwhile).
    if [ "$(tr -dc '0-9' <"/tmp/.X$try-lock" 2>/dev/null)" = "$xvfb_pid" ] && xdpyinfo -display ":$try" >/dev/null 2>&1; then
      n=$try
      break
    fi
    sleep 0.05
  done
  [ -n "$n" ] && break
  kill "$xvfb_pid" 2>/dev/null
  wait "$xvfb_pid" 2>/dev/null
  xvfb_pid=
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
