# shellcheck shell=bash
# Builds the picture readers' libraries from Debian's sources, with the fuzz build's compiler,
# sanitizers and coverage, as static libraries into build/fuzz/libs/prefix, where the fuzz
# preset looks first. Each is built from the source version of the Debian package installed,
# once: a library is rebuilt only when that version or the flags change. Without its source (no
# deb-src mirror, no network) a library stays the system's, uninstrumented, with a note.
# Sourced by scripts/fuzz, after common.sh.

FUZZ_LIBS="$PLOTMETER_ROOT/build/fuzz/libs"
FUZZ_PREFIX="$FUZZ_LIBS/prefix"
FUZZ_CC=clang-14
FUZZ_CXX=clang++-14
# What the fuzz build compiles its own code with: its sanitizers, and libFuzzer's coverage.
FUZZ_CFLAGS="-O2 -g -fno-omit-frame-pointer -fsanitize=address,undefined -fno-sanitize-recover=all"
FUZZ_CFLAGS+=" -fsanitize=fuzzer-no-link"

# Source package, the installed package whose source version is built, and the function that
# builds it; a library comes after those it uses. libheif and its decoders (libde265, dav1d,
# libaom) stay the system's shared libraries.
FUZZ_LIBRARIES=(
  "zlib zlib1g-dev build_zlib"
  "libpng1.6 libpng-dev build_libpng"
  "libjpeg-turbo libjpeg62-turbo-dev build_libjpeg_turbo"
  "giflib libgif-dev build_giflib"
  "tiff libtiff-dev build_libtiff"
  "libwebp libwebp-dev build_libwebp"
)

# Static only, installed under FUZZ_PREFIX, finding the libraries built before it there.
fuzz_cmake() {
  local src=$1 build=$2
  shift 2
  cmake -S "$src" -B "$build" -G Ninja -Wno-dev -DCMAKE_BUILD_TYPE= -DCMAKE_C_COMPILER="$FUZZ_CC" \
    -DCMAKE_CXX_COMPILER="$FUZZ_CXX" -DCMAKE_C_FLAGS="$FUZZ_CFLAGS" -DCMAKE_CXX_FLAGS="$FUZZ_CFLAGS" \
    -DCMAKE_EXE_LINKER_FLAGS="$FUZZ_CFLAGS" \
    -DCMAKE_INSTALL_PREFIX="$FUZZ_PREFIX" -DCMAKE_INSTALL_LIBDIR="$FUZZ_PREFIX/lib" \
    -DCMAKE_PREFIX_PATH="$FUZZ_PREFIX" -DBUILD_SHARED_LIBS=OFF "$@" &&
    cmake --build "$build" --parallel "$(nproc)" && cmake --install "$build"
}

build_zlib() {
  (cd "$1" && CC=$FUZZ_CC CFLAGS=$FUZZ_CFLAGS ./configure --static --prefix="$FUZZ_PREFIX" &&
    make -j"$(nproc)" install)
}

build_libpng() {
  fuzz_cmake "$1" "$2" -DPNG_SHARED=OFF -DPNG_EXECUTABLES=OFF -DPNG_TESTS=OFF
}

# The C code throughout, which the sanitizers see, rather than the SIMD assembly.
build_libjpeg_turbo() {
  fuzz_cmake "$1" "$2" -DENABLE_SHARED=OFF -DWITH_SIMD=OFF
}

build_giflib() {
  make -C "$1" -j"$(nproc)" libgif.a CC="$FUZZ_CC" CFLAGS="$FUZZ_CFLAGS" &&
    install -D -m 644 "$1/gif_lib.h" "$FUZZ_PREFIX/include/gif_lib.h" &&
    install -D -m 644 "$1/libgif.a" "$FUZZ_PREFIX/lib/libgif.a"
}

build_libtiff() {
  fuzz_cmake "$1" "$2" -Dtiff-tools=OFF -Dtiff-tests=OFF -Dtiff-contrib=OFF -Dtiff-docs=OFF -Dcxx=OFF
}

build_libwebp() {
  fuzz_cmake "$1" "$2" -DWEBP_BUILD_ANIM_UTILS=OFF -DWEBP_BUILD_CWEBP=OFF -DWEBP_BUILD_DWEBP=OFF \
    -DWEBP_BUILD_GIF2WEBP=OFF -DWEBP_BUILD_IMG2WEBP=OFF -DWEBP_BUILD_VWEBP=OFF \
    -DWEBP_BUILD_WEBPINFO=OFF -DWEBP_BUILD_WEBPMUX=OFF -DWEBP_BUILD_EXTRAS=OFF
}

# APT with the machine's sources turned into source entries, in files of its own under
# FUZZ_LIBS, so that the machine's own APT setup stays as it is.
fuzz_apt_config() {
  local apt="$FUZZ_LIBS/apt"
  mkdir -p "$apt/sources.list.d" "$apt/lists/partial" "$apt/cache/archives/partial"
  sed -n 's/^deb /deb-src /p' /etc/apt/sources.list /etc/apt/sources.list.d/*.list \
    >"$apt/sources.list" 2>/dev/null || true
  local file
  for file in /etc/apt/sources.list.d/*.sources; do
    [ -f "$file" ] && sed 's/^Types:.*/Types: deb-src/' "$file" >"$apt/sources.list.d/${file##*/}"
  done
  cat >"$apt/apt.conf" <<EOF
Dir::Etc::SourceList "$apt/sources.list";
Dir::Etc::SourceParts "$apt/sources.list.d";
Dir::State::Lists "$apt/lists";
Dir::Cache "$apt/cache";
APT::Sandbox::User "$(id -un)";
EOF
  APT_CONFIG="$apt/apt.conf" apt-get update -qq >/dev/null 2>&1 || true
  echo "$apt/apt.conf"
}

# Unpacks source package $1 into folder $3: version $2 if the mirror has it, else the newest
# version it has.
fuzz_get_source() {
  local package=$1 wanted=$2 into=$3 version
  rm -rf "$into" && mkdir -p "$into"
  for version in "$wanted" $(apt-cache showsrc "$package" 2>/dev/null |
    sed -n 's/^Version: //p' | sort -r -V | head -5); do
    if (cd "$into" && apt-get source -qq "$package=$version" >/dev/null 2>&1); then
      find "$into" -mindepth 1 -maxdepth 1 -type d
      return 0
    fi
    rm -rf "${into:?}"/*
  done
  return 1
}

# Builds each library whose build is missing or stale. Prints nothing when every one is built;
# when any was, removes the fuzz build's CMake cache, so that the next configuration finds them.
build_fuzz_libraries() {
  local entry package dev build wanted stamp src dsc log apt_config=""
  local built=0 start=$SECONDS
  for entry in "${FUZZ_LIBRARIES[@]}"; do
    read -r package dev build <<<"$entry"
    wanted=$(dpkg-query -W -f='${source:Version}' "$dev")
    stamp="$package $wanted $FUZZ_CC $FUZZ_CFLAGS"
    [ "$(cat "$FUZZ_PREFIX/stamps/$package" 2>/dev/null)" = "$stamp" ] && continue
    [ -n "$apt_config" ] || apt_config=$(fuzz_apt_config)
    if ! src=$(APT_CONFIG=$apt_config fuzz_get_source "$package" "$wanted" "$FUZZ_LIBS/src/$package"); then
      echo "note: no Debian source of $package to be had; the fuzzers use the system's, uninstrumented"
      continue
    fi
    dsc=("$FUZZ_LIBS/src/$package"/*.dsc)
    echo "Building ${dsc[0]##*/} instrumented for fuzzing (for $package $wanted)"
    rm -rf "$FUZZ_LIBS/build/$package" && mkdir -p "$FUZZ_LIBS/build/$package"
    log="$FUZZ_LIBS/build/$package/log"
    if ! "$build" "$src" "$FUZZ_LIBS/build/$package" >"$log" 2>&1; then
      tail -n 30 "$log" >&2
      echo "error: building $package failed, see $log" >&2
      exit 1
    fi
    mkdir -p "$FUZZ_PREFIX/stamps"
    echo "$stamp" >"$FUZZ_PREFIX/stamps/$package"
    built=1
  done
  if [ $built = 1 ]; then
    echo "Built the instrumented libraries in $((SECONDS - start)) s"
    rm -f "$PLOTMETER_ROOT/build/fuzz/CMakeCache.txt"
  fi
}
