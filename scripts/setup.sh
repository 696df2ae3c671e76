#!/usr/bin/env bash
# Installs what the build needs on a Debian machine and cross-builds the third-party
# libraries once into a cache outside the work tree. Safe to run again: every step
# that already finished is skipped.
set -euo pipefail

DEPS_ROOT=${HALVANE_DEPS:-/var/cache/halvane-deps}
JOBS=$(nproc)
PACKAGES=(mingw-w64 g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix wine wine64 xvfb
          x11-utils xauth nasm imagemagick cmake ninja-build dpkg-dev googletest
          python3 python3-pyftpdlib g++ make pkg-config)

step_start=0
step() { step_start=$(date +%s); echo "== setup: $*"; }
done_step() { echo "   done in $(( $(date +%s) - step_start )) s"; }
fail() { echo "setup: FAILED: $*" >&2; exit 1; }

as_root() { if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi; }

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  step "installing Debian packages: ${missing[*]}"
  as_root apt-get update -q || fail "apt-get update"
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}" \
    || fail "apt-get install ${missing[*]}"
  done_step
fi

as_root mkdir -p "$DEPS_ROOT"
as_root chown "$(id -u):$(id -g)" "$DEPS_ROOT"
SRC=$DEPS_ROOT/src
mkdir -p "$SRC"

# Source packages come through a private apt configuration, so the machine's own
# package lists stay as they are. The sources are the machine's own, as deb-src.
APTDIR=$DEPS_ROOT/apt
fetch_source() {   # $1 = source package name; unpacks with Debian's patches applied
  local name=$1
  fetch_source_quiet "$name" >&2
  ls -d "$SRC/$name"-*/ | head -n1
}
fetch_source_quiet() {
  local name=$1
  if ! ls -d "$SRC/$name"-*/ >/dev/null 2>&1; then
    if [ ! -d "$APTDIR/lists" ] || [ -z "$(ls "$APTDIR/lists" 2>/dev/null)" ]; then
      step "preparing source package lists"
      mkdir -p "$APTDIR/lists/partial" "$APTDIR/parts"
      local found=0
      for f in /etc/apt/sources.list.d/*.sources; do
        [ -f "$f" ] || continue
        sed 's/^Types:.*/Types: deb-src/' "$f" > "$APTDIR/parts/$(basename "$f")"; found=1
      done
      if [ -f /etc/apt/sources.list ]; then
        grep -E '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' > "$APTDIR/parts/main.list" || true
        [ -s "$APTDIR/parts/main.list" ] && found=1
      fi
      [ $found = 1 ] || fail "no apt sources found to derive source packages from"
      apt-get -q -o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts="$APTDIR/parts" \
        -o Dir::State::Lists="$APTDIR/lists" update || fail "source package list update"
      done_step
    fi
    step "downloading source package $name"
    (cd "$SRC" && apt-get -q -o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts="$APTDIR/parts" \
        -o Dir::State::Lists="$APTDIR/lists" source --download-only "$name") || fail "download of $name"
    (cd "$SRC" && dpkg-source -x "$(ls "$name"_*.dsc | head -n1)") || fail "unpacking $name"
    done_step
  fi
}

CROSS=x86_64-w64-mingw32
PREFIX=$DEPS_ROOT/win64
mkdir -p "$PREFIX"

# JsonCpp: its own CMake, static.
if [ ! -f "$PREFIX/lib/libjsoncpp.a" ]; then
  dir=$(fetch_source libjsoncpp)
  step "cross-building JsonCpp"
  rm -rf "$DEPS_ROOT/build-jsoncpp"
  cmake -S "$dir" -B "$DEPS_ROOT/build-jsoncpp" -G Ninja \
    -DCMAKE_SYSTEM_NAME=Windows -DCMAKE_C_COMPILER=$CROSS-gcc-posix -DCMAKE_CXX_COMPILER=$CROSS-g++-posix \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$PREFIX" \
    -DBUILD_SHARED_LIBS=OFF -DBUILD_STATIC_LIBS=ON -DBUILD_OBJECT_LIBS=OFF \
    -DJSONCPP_WITH_TESTS=OFF -DJSONCPP_WITH_POST_BUILD_UNITTEST=OFF -DJSONCPP_WITH_PKGCONFIG_SUPPORT=OFF \
    -DJSONCPP_WITH_CMAKE_PACKAGE=OFF >/dev/null || fail "JsonCpp configure"
  cmake --build "$DEPS_ROOT/build-jsoncpp" -j "$JOBS" >/dev/null || fail "JsonCpp build"
  cmake --install "$DEPS_ROOT/build-jsoncpp" >/dev/null || fail "JsonCpp install"
  [ -f "$PREFIX/lib/libjsoncpp.a" ] || fail "JsonCpp did not produce libjsoncpp.a"
  done_step
fi

# TinyXML 1: four sources with the STL switched on; Debian's patches carry the parser fixes.
if [ ! -f "$PREFIX/lib/libtinyxml.a" ]; then
  dir=$(fetch_source tinyxml)
  step "cross-building TinyXML"
  obj=$DEPS_ROOT/build-tinyxml; rm -rf "$obj"; mkdir -p "$obj" "$PREFIX/include" "$PREFIX/lib"
  for f in tinyxml tinystr tinyxmlerror tinyxmlparser; do
    $CROSS-g++-posix -O2 -DTIXML_USE_STL -c "$dir/$f.cpp" -o "$obj/$f.o" || fail "TinyXML $f.cpp"
  done
  $CROSS-ar rcs "$PREFIX/lib/libtinyxml.a" "$obj"/*.o || fail "TinyXML archive"
  cp "$dir/tinyxml.h" "$dir/tinystr.h" "$PREFIX/include/"
  done_step
fi

# FFmpeg: the client needs only the Motion-JPEG decoder, as DLLs it loads at run time.
# The simulated transmitters also need the encoder, so it is built into the same DLLs.
if [ ! -f "$PREFIX/bin/avcodec-59.dll" ]; then
  dir=$(fetch_source ffmpeg)
  step "cross-building FFmpeg (Motion-JPEG only; about a minute)"
  obj=$DEPS_ROOT/build-ffmpeg; rm -rf "$obj"; mkdir -p "$obj"
  (cd "$obj" && "$dir/configure" --prefix="$PREFIX" --target-os=mingw32 --arch=x86_64 \
      --cross-prefix=$CROSS- --enable-shared --disable-static --disable-everything \
      --enable-decoder=mjpeg --enable-parser=mjpeg --enable-encoder=mjpeg \
      --disable-programs --disable-doc --disable-avformat --disable-avdevice --disable-swscale \
      --disable-swresample --disable-postproc --disable-avfilter --disable-network --disable-debug \
      >"$obj/configure.log" 2>&1) || { tail -n 20 "$obj/configure.log"; fail "FFmpeg configure"; }
  make -C "$obj" -j "$JOBS" >"$obj/build.log" 2>&1 || { tail -n 30 "$obj/build.log"; fail "FFmpeg build"; }
  make -C "$obj" install >/dev/null 2>&1 || fail "FFmpeg install"
  [ -f "$PREFIX/bin/avcodec-59.dll" ] && [ -f "$PREFIX/bin/avutil-57.dll" ] || fail "FFmpeg DLLs missing"
  done_step
fi

# GoogleTest from Debian's source tree, with the cross compiler.
if [ ! -f "$PREFIX/lib/libgtest.a" ]; then
  step "cross-building GoogleTest"
  rm -rf "$DEPS_ROOT/build-gtest"
  cmake -S /usr/src/googletest -B "$DEPS_ROOT/build-gtest" -G Ninja \
    -DCMAKE_SYSTEM_NAME=Windows -DCMAKE_C_COMPILER=$CROSS-gcc-posix -DCMAKE_CXX_COMPILER=$CROSS-g++-posix \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$PREFIX" -Dgtest_disable_pthreads=OFF \
    -DBUILD_GMOCK=OFF -DCMAKE_CXX_FLAGS="-static" >/dev/null || fail "GoogleTest configure"
  cmake --build "$DEPS_ROOT/build-gtest" -j "$JOBS" >/dev/null || fail "GoogleTest build"
  cmake --install "$DEPS_ROOT/build-gtest" >/dev/null || fail "GoogleTest install"
  done_step
fi

echo "== setup: dependencies ready in $PREFIX"
