#!/usr/bin/env bash
# Builds and runs the native Linux comparison of ConvertYV12ToRGB32 with libswscale
# (Debian's libswscale-dev, installed when missing). Not part of ctest: it prints figures.
set -eu
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)
OUT=${1:-$ROOT/build/native-bench}
if ! pkg-config --exists libswscale 2>/dev/null; then
  if [ "$(id -u)" = 0 ]; then apt-get install -y --no-install-recommends libswscale-dev pkg-config >/dev/null
  else sudo apt-get install -y --no-install-recommends libswscale-dev pkg-config >/dev/null; fi
fi
mkdir -p "$OUT"
g++ -O2 -std=c++17 -I"$ROOT" \
  "$ROOT/tools/bench/preview/NativeConvertBench.cpp" "$ROOT/preview/ColorConvert.cpp" \
  $(pkg-config --cflags --libs libswscale libavutil) -o "$OUT/native_convert_bench"
"$OUT/native_convert_bench"
