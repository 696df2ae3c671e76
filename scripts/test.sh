#!/usr/bin/env bash
# Builds everything and runs every test: the Windows build under Wine, then the IR code
# library natively under the address and undefined-behaviour sanitizers.
#
#   bash scripts/test.sh              build, then run every test once
#   bash scripts/test.sh --repeat N   build, then run the Windows tests N times and sum up
#                                     which test programs failed how often
#   bash scripts/test.sh -R REGEX     only the Windows test programs whose names match
#
# The Windows tests run in a network namespace of their own (loopback only, when the user
# may make one), so no listener of theirs meets another program's on the same address.
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$ROOT"
REPEAT=1
ONLY=
while [ $# -gt 0 ]; do
  case "$1" in
    --repeat) REPEAT=${2:?--repeat needs a count}; shift 2 ;;
    -R) ONLY=${2:?-R needs a pattern}; shift 2 ;;
    --in-namespace) IN_NS=1; shift ;;
    *) echo "test.sh: unknown argument $1" >&2; exit 2 ;;
  esac
done
JOBS=$(nproc)

if [ -z "${IN_NS:-}" ]; then
bash scripts/setup.sh

echo "== test: configuring and building the Windows programs"
cmake -S . -B build/win -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/Toolchain-mingw64.cmake" -DHALVANE_DEPS="${HALVANE_DEPS:-/var/cache/halvane-deps}" >/dev/null
cmake --build build/win -j "$JOBS"

if unshare -n true 2>/dev/null; then
  unshare -n bash -c 'ip link set lo up && exec bash "$0" --in-namespace --repeat "$1" ${2:+-R "$2"}' \
    "$ROOT/scripts/test.sh" "$REPEAT" "$ONLY" || status=$?
else
  echo "== test: no network namespace can be made here; the tests share the machine's loopback"
  bash "$ROOT/scripts/test.sh" --in-namespace --repeat "$REPEAT" ${ONLY:+-R "$ONLY"} || status=$?
fi
status=${status:-0}
{ [ "$REPEAT" -gt 1 ] || [ -n "$ONLY" ]; } && exit $status

echo "== test: building and running the IR code library natively with sanitizers"
cmake -S . -B build/native -G Ninja -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build build/native -j "$JOBS"
ctest --test-dir build/native --output-on-failure -j "$JOBS" || status=$?
exit $status
fi

# From here on: inside the namespace, the Windows tests only.

# A virtual screen of our own unless the caller has one, ended with the run.
xvfb_pid=
if [ -z "${DISPLAY:-}" ]; then
  for n in $(seq 90 99); do
    [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 </dev/null &
    xvfb_pid=$!
    for _ in $(seq 1 100); do xdpyinfo -display ":$n" >/dev/null 2>&1 && break; sleep 0.1; done
    export DISPLAY=":$n"
    break
  done
fi
# One wineserver for the whole run, so each test process does not pay its start-up.
export WINEPREFIX=${HALVANE_WINEPREFIX:-${XDG_CACHE_HOME:-$HOME/.cache}/halvane-wine-$(echo "$ROOT" | md5sum | cut -c1-8)}
export HALVANE_WINEPREFIX=$WINEPREFIX
# A server left by an earlier run lives in that run's namespace: end it first.
wineserver -k >/dev/null 2>&1 || true
scripts/wine-run.sh cmd /c exit 0 >/dev/null 2>&1 || true   # makes the prefix on first use
wineserver -p >/dev/null 2>&1 </dev/null &
cleanup() {
  wineserver -k >/dev/null 2>&1 || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT

status=0
# Half the cores: several tests measure Wine's timing of sockets and windows, and a machine
# loaded to its last core makes them wait longer than any product time-out.
TEST_JOBS=$(( JOBS / 2 > 4 ? JOBS / 2 : 4 ))
CTEST=(ctest --test-dir build/win --output-on-failure -j "$TEST_JOBS" ${ONLY:+-R "$ONLY"})
if [ "$REPEAT" -le 1 ]; then
  echo "== test: running the Windows tests under Wine"
  "${CTEST[@]}" || status=$?
  exit $status
fi

tally=$(mktemp)
for i in $(seq 1 "$REPEAT"); do
  echo "== test: run $i of $REPEAT of the Windows tests"
  start=$(date +%s)
  log=$(mktemp)
  "${CTEST[@]}" >"$log" 2>&1 || status=1
  # ctest's summary names each failed test as "<number> - <name> (<how>)".
  failed=$(sed -n '/The following tests FAILED/,$p' "$log" | sed -n 's/^[[:space:]]*[0-9]* - \(.*\)$/\1/p')
  echo "   $(grep -E '^[0-9]+% tests passed' "$log" || echo 'no summary') in $(( $(date +%s) - start )) s"
  [ -n "$failed" ] && { echo "$failed" | sed 's/^/   failed: /'; echo "$failed" >>"$tally"; cp "$log" "build/win/test-run-$i.log"; }
  rm -f "$log"
done
echo "== test: $REPEAT runs; failures per test (kept logs: build/win/test-run-N.log)"
if [ -s "$tally" ]; then sort "$tally" | uniq -c | sort -rn; else echo "   none"; fi
rm -f "$tally"
exit $status
