#!/usr/bin/env bash
# Runs one Windows program under Wine in the project's own environment: its own prefix
# (made once, then reused), no crash dialog, no Mono or browser-engine prompts, the GDI
# renderer for DirectDraw, an X display (an Xvfb of our own when none is set) and, when
# HALVANE_ISOLATED_HOME=1, a fresh Documents folder of the test's own (its Linux path in
# HALVANE_TEST_HOME); HALVANE_DOCUMENTS=DIR makes DIR the lasting Documents folder instead.
# A test program in the isolated mode also gets a network of its own (loopback only), so
# its node and transmitters can collide with nothing else on the machine.
set -u
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# One prefix per work tree: two trees never share a wineserver (whose sockets live in the
# network namespace of the run that started it).
tree_key=$(echo "$ROOT" | md5sum | cut -c1-8)
export WINEPREFIX=${HALVANE_WINEPREFIX:-${XDG_CACHE_HOME:-$HOME/.cache}/halvane-wine-$tree_key}
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES="mscoree,mshtml="
export WINEARCH=win64
REAL_HOME=$HOME

prefix_ready() { [ -f "$WINEPREFIX/.halvane-ready" ]; }
PROGRAM=${1:-}

# Runs the command (which starts the program under Wine) and gives its status. A test
# program (HALVANE_TEST_PROGRAM=1, which ctest sets) always prints a first line as it
# starts; one that ends with an error within seconds and without a single line on its
# output never ran: on a machine busy to its last core Wine now and then fails to set up
# a new process. Such a start is made again, twice at most, and said so on stderr. A
# program that printed anything keeps its status, so no test that ran is ever run again.
run_program() {
  if [ "${HALVANE_TEST_PROGRAM:-0}" != 1 ]; then "$@"; return; fi
  local out attempt rc started
  out=$(mktemp)
  for attempt in 1 2 3; do
    started=$SECONDS
    "$@" | tee "$out"
    rc=${PIPESTATUS[0]}
    if [ "$rc" = 0 ] || [ -s "$out" ] || [ $((SECONDS - started)) -gt 10 ] || [ "$attempt" = 3 ]; then break; fi
    echo "wine-run.sh: $(basename "$PROGRAM") ended with status $rc before printing anything (Wine did not start it); starting it again" >&2
    [ -n "${RESTART_SERVER:-}" ] && wineserver -k >/dev/null 2>&1
  done
  rm -f "$out"
  return "$rc"
}
if ! prefix_ready; then
  # One process makes the prefix; others started at the same moment wait for it.
  mkdir -p "$(dirname "$WINEPREFIX")"
  exec 9>"$WINEPREFIX.lock"
  flock 9
  if ! prefix_ready; then
    wineboot -i >/dev/null 2>&1
    wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
    wine reg add 'HKCU\Software\Wine\Direct3D' /v renderer /t REG_SZ /d gdi /f >/dev/null 2>&1
    wineserver -w
    touch "$WINEPREFIX/.halvane-ready"
  fi
  flock -u 9
fi

if [ -z "${DISPLAY:-}" ]; then
  # A shared Xvfb for all test processes of this user; started once, left for later runs.
  num=${HALVANE_XVFB_DISPLAY:-77}
  if ! xdpyinfo -display ":$num" >/dev/null 2>&1; then
    exec 8>"/tmp/halvane-xvfb-$num.lock"
    flock 8
    if ! xdpyinfo -display ":$num" >/dev/null 2>&1; then
      setsid Xvfb ":$num" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 < /dev/null &
      for _ in $(seq 1 100); do xdpyinfo -display ":$num" >/dev/null 2>&1 && break; sleep 0.1; done
    fi
    flock -u 8
  fi
  export DISPLAY=":$num"
fi

export XDG_CACHE_HOME=${XDG_CACHE_HOME:-$REAL_HOME/.cache}
if [ "${HALVANE_ISOLATED_HOME:-0}" = 1 ] || [ -n "${HALVANE_DOCUMENTS:-}" ]; then
  # Wine fixes the Documents link when it makes a prefix, so a fresh HOME alone would
  # not move it: such a test gets a prefix of its own (the large Windows folder shared
  # by hard links) whose Documents points into a fresh temporary home.
  base=$WINEPREFIX
  # One prefix per program and build folder, so runs of different trees never share one.
  name=$(basename "${1:-run}" .exe)-$(dirname "$(readlink -f "${1:-.}")" | md5sum | cut -c1-8)
  [ -n "${HALVANE_DOCUMENTS:-}" ] && name=documents-$(echo "$HALVANE_DOCUMENTS" | md5sum | cut -c1-12)
  WINEPREFIX=$XDG_CACHE_HOME/halvane-wine-iso/$name
  if [ -z "${HALVANE_DOCUMENTS:-}" ]; then
    # A test program runs once at a time per prefix. A second run would share the first's
    # wineserver, which makes the sockets of both in the network namespace of whichever
    # started it (their fixed addresses then collide: one run's program talks to the other
    # run's node), and would point the first's Documents link at its own folder. A server
    # left by an earlier run, maybe from another namespace, is ended first.
    mkdir -p "$(dirname "$WINEPREFIX")"
    exec 7>"$WINEPREFIX.run.lock"
    flock 7
    WINEPREFIX=$WINEPREFIX wineserver -k >/dev/null 2>&1 7>&-
  fi
  if [ ! -f "$WINEPREFIX/.halvane-ready" ]; then
    rm -rf "$WINEPREFIX"; mkdir -p "$WINEPREFIX/drive_c"
    (cd "$base" && cp -a dosdevices ./*.reg .update-timestamp "$WINEPREFIX/")
    for d in "$base"/drive_c/*; do
      if [ "$(basename "$d")" = windows ]; then cp -al "$d" "$WINEPREFIX/drive_c/"; else cp -a "$d" "$WINEPREFIX/drive_c/"; fi
    done
    touch "$WINEPREFIX/.halvane-ready"
  fi
  export WINEPREFIX
  if [ -n "${HALVANE_DOCUMENTS:-}" ]; then
    # A lasting Documents folder of the caller's choosing (the run command's own).
    mkdir -p "$HALVANE_DOCUMENTS"
    docs=$(cd "$HALVANE_DOCUMENTS" && pwd)
  else
    docs=$(mktemp -d /tmp/halvane-home.XXXXXX)
    export HALVANE_TEST_HOME=$docs
  fi
  user_dir=$(ls -d "$WINEPREFIX"/drive_c/users/* | grep -v '/Public$' | head -n1)
  rm -f "$user_dir/Documents"; ln -s "$docs" "$user_dir/Documents"
  # The lock stays with this script: a program left behind must not hold it for the next run.
  if [ -z "${HALVANE_DOCUMENTS:-}" ] && unshare -n true 2>/dev/null; then
    # The server was ended above, so the one this program starts lives in its namespace.
    RESTART_SERVER=1 run_program unshare -n bash -c 'ip link set lo up && exec wine "$@"' wine "$@" 7>&-; rc=$?
  else
    run_program wine "$@" 7>&-; rc=$?
  fi
  [ -z "${HALVANE_DOCUMENTS:-}" ] && rm -rf "$docs"
  exit $rc
fi

[ "${HALVANE_TEST_PROGRAM:-0}" = 1 ] || exec wine "$@"
run_program wine "$@"
