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
# Xvfb picks a free display number itself and reports it, so two runs started at the same
# moment can never end up on one server.
numfile=$(mktemp)
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$numfile" >/dev/null 2>&1 </dev/null &
xvfb_pid=$!
for _ in $(seq 1 200); do
  [ -s "$numfile" ] && break
  kill -0 "$xvfb_pid" 2>/dev/null || break
  sleep 0.05
done
n=$(head -n1 "$numfile" | tr -dc '0-9')
rm -f "$numfile"
if [ -z "$n" ]; then
  kill "$xvfb_pid" 2>/dev/null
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
