#!/usr/bin/env bash
# Builds the client and runs it under Wine against the simulated installation (a control
# node on 127.0.0.1:23 and its transmitters on 127.0.0.2 and up, port 80): on the user's
# display when there is one, else on a virtual 1920x1080 screen, where a screenshot is
# saved and its path printed. The client's data folder is build/run/Documents/Pexora.
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$ROOT"
bash scripts/setup.sh
cmake -S . -B build/win -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/Toolchain-mingw64.cmake" -DHALVANE_DEPS="${HALVANE_DEPS:-/var/cache/halvane-deps}" >/dev/null
cmake --build build/win -j "$(nproc)"
BIN=$ROOT/build/win/bin
OUT=$ROOT/build/run
mkdir -p "$OUT"
export HALVANE_DOCUMENTS=$OUT/Documents

xvfb_pid=
if [ -z "${DISPLAY:-}" ]; then
  headless=1
  for n in $(seq 80 89); do
    [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 </dev/null &
    xvfb_pid=$!
    for _ in $(seq 1 100); do xdpyinfo -display ":$n" >/dev/null 2>&1 && break; sleep 0.1; done
    export DISPLAY=":$n"
    break
  done
else
  headless=0
fi

echo "== run: pointing the client at the simulated node 127.0.0.1"
scripts/wine-run.sh "$BIN/SetNodeIp.exe" 127.0.0.1

echo "== run: starting the simulated installation (lines it receives: $OUT/node.log)"
rm -f "$OUT/node.log"
# Wine's prefix maps Z: to the root; winepath is not asked, since it runs in a default
# prefix of its own, which can be missing or broken, and then says nothing.
record="Z:$(echo "$OUT/node.log" | tr / '\\')"
HALVANE_DOCUMENTS= scripts/wine-run.sh "$BIN/SimInstall.exe" "$BIN/sample-scenario.json" --quiet \
  --record "$record" </dev/null \
  >"$OUT/node.out" 2>&1 &
sim=$!
cleanup() {
  pkill -P "$sim" 2>/dev/null || true
  kill "$sim" 2>/dev/null || true
  wait "$sim" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT
# The node listens once its transmitters have made their pictures; the client starts after.
for _ in $(seq 1 120); do grep -q "^listening" "$OUT/node.out" 2>/dev/null && break; sleep 0.25; done
grep "^listening" "$OUT/node.out" || { echo "== run: the simulated node is not listening:"; grep -av mjpeg "$OUT/node.out" | head -3; }

if [ "$headless" = 0 ]; then
  echo "== run: starting Halvane on $DISPLAY (close it with its Close button)"
  scripts/wine-run.sh "$BIN/Halvane.exe"
  exit 0
fi

echo "== run: no display; starting Halvane on a virtual 1920x1080 screen"
scripts/wine-run.sh "$BIN/Halvane.exe" &
app=$!
# The location view follows the scene description; a few seconds more let every preview
# show its pictures. HALVANE_RUN_SECONDS bounds the whole wait.
limit=$(( $(date +%s) + ${HALVANE_RUN_SECONDS:-20} ))
until grep -q "config get scenejsonstring" "$OUT/node.log" 2>/dev/null || [ "$(date +%s)" -ge "$limit" ]; do sleep 0.5; done
sleep 4
shot=$OUT/halvane-$(date +%Y%m%d-%H%M%S).png
import -display "$DISPLAY" -window root "$shot"
echo "== run: screenshot saved to $shot"
# Closing through the system menu ends the client as an operator would.
scripts/wine-run.sh "$BIN/winctl.exe" close Pexora 5000 || true
for _ in $(seq 1 100); do kill -0 "$app" 2>/dev/null || break; sleep 0.2; done
pkill -P "$app" 2>/dev/null || true
kill "$app" 2>/dev/null || true
wait "$app" 2>/dev/null || true
echo "== run: the client has ended; its log is in $HALVANE_DOCUMENTS/Pexora"
