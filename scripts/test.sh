#!/usr/bin/env bash
# Builds everything and runs every test: the Windows build under Wine, then the IR code
# library natively under the address and undefined-behaviour sanitizers.
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$ROOT"
bash scripts/setup.sh
JOBS=$(nproc)

echo "== test: configuring and building the Windows programs"
cmake -S . -B build/win -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/Toolchain-mingw64.cmake" -DHALVANE_DEPS="${HALVANE_DEPS:-/var/cache/halvane-deps}" >/dev/null
cmake --build build/win -j "$JOBS"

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
export WINEPREFIX=${HALVANE_WINEPREFIX:-${XDG_CACHE_HOME:-$HOME/.cache}/halvane-wine}
scripts/wine-run.sh cmd /c exit 0 >/dev/null 2>&1 || true   # makes the prefix on first use
wineserver -p >/dev/null 2>&1 </dev/null &
cleanup() {
  wineserver -k >/dev/null 2>&1 || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT

echo "== test: running the Windows tests under Wine"
status=0
# Half the cores: several tests measure Wine's timing of sockets and windows, and a machine
# loaded to its last core makes them wait longer than any product time-out.
TEST_JOBS=$(( JOBS / 2 > 4 ? JOBS / 2 : 4 ))
ctest --test-dir build/win --output-on-failure -j "$TEST_JOBS" || status=$?

echo "== test: building and running the IR code library natively with sanitizers"
cmake -S . -B build/native -G Ninja -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build build/native -j "$JOBS"
ctest --test-dir build/native --output-on-failure -j "$JOBS" || status=$?

exit $status
