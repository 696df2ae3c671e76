#!/usr/bin/env bash
# Builds the client and runs it under Wine: on the user's display when there is one, else
# on a virtual 1920x1080 screen, where a screenshot is saved and its path printed.
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$ROOT"
bash scripts/setup.sh
cmake -S . -B build/win -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/Toolchain-mingw64.cmake" >/dev/null
cmake --build build/win -j "$(nproc)"
BIN=$ROOT/build/win/bin
OUT=$ROOT/build/run
mkdir -p "$OUT"

if [ -n "${DISPLAY:-}" ]; then
  echo "== run: starting Halvane on $DISPLAY"
  exec scripts/wine-run.sh "$BIN/Halvane.exe"
fi

echo "== run: no display; starting Halvane on a virtual 1920x1080 screen"
export HALVANE_XVFB_DISPLAY=${HALVANE_XVFB_DISPLAY:-78}
scripts/wine-run.sh "$BIN/Halvane.exe" &
app=$!
sleep "${HALVANE_RUN_SECONDS:-15}"
shot=$OUT/halvane-$(date +%Y%m%d-%H%M%S).png
DISPLAY=:$HALVANE_XVFB_DISPLAY import -window root "$shot"
echo "== run: screenshot saved to $shot"
# Closing through the system menu ends the client as an operator would.
scripts/wine-run.sh "$BIN/winctl.exe" close Pexora 5000 || true
for _ in $(seq 1 50); do kill -0 $app 2>/dev/null || break; sleep 0.2; done
kill $app 2>/dev/null || true
wait $app 2>/dev/null || true
echo "== run: the client has ended; its data folder is under the Wine user's Documents folder"
