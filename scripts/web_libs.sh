#!/usr/bin/env bash
# Builds the C libraries the browser build links (SDL2, SDL2_mixer, FreeType, Bullet, SQLite)
# from Debian's own source packages with Debian's emscripten, once, into a cache:
#   bash scripts/web_libs.sh [CACHE]      (CACHE: $CREWGUN_WEB_LIBS, else build/web-libs)
# CACHE/prefix then holds include/ and lib/ (static wasm archives, pkg-config files) and the
# header-only libraries (spdlog with fmt, nlohmann-json, GLM, stb) copied from Debian's -dev
# packages. A library whose stamp CACHE/stamps/NAME is there is not built again; delete the
# stamp (or the cache) to rebuild. apt runs with its own source list and state under CACHE/apt,
# so the system's apt lists stay as they are. Emscripten's own ports cannot be fetched here.
# The sounds are WAV: SDL2_mixer is built without its decoders for other formats.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cache="$(realpath -m "${1:-${CREWGUN_WEB_LIBS:-$root/build/web-libs}}")"
jobs="${JOBS:-6}"
prefix="$cache/prefix"
mkdir -p "$cache/src" "$cache/stamps" "$prefix/include" "$prefix/lib"

# emcc's JS optimiser finds acorn in Debian's node path; node 20 must not use fetch for files.
export NODE_PATH=/usr/share/nodejs NODE_OPTIONS=--no-experimental-fetch

step() { echo "web_libs: $*" >&2; }
done_already() { [ -f "$cache/stamps/$1" ]; }
mark() { touch "$cache/stamps/$1"; }

# apt-get source with a private deb-src list and state.
apt_dir="$cache/apt"
apt_opts=()
apt_setup() {
  [ ${#apt_opts[@]} -gt 0 ] && return
  mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
  local codename
  codename="$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")"
  cat >"$apt_dir/sources.list" <<LIST
deb-src http://deb.debian.org/debian $codename main
deb-src http://deb.debian.org/debian $codename-updates main
deb-src http://deb.debian.org/debian-security $codename-security main
LIST
  apt_opts=(-o "Dir::Etc::SourceList=$apt_dir/sources.list" -o "Dir::Etc::SourceParts=/nonexistent"
            -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache"
            -o "Dir::Cache::pkgcache=" -o "Dir::Cache::srcpkgcache=" -o "APT::Sandbox::User=root")
  step "apt-get update (private deb-src list)"
  apt-get "${apt_opts[@]}" update -q >"$apt_dir/update.log" 2>&1 || { cat "$apt_dir/update.log" >&2; exit 1; }
}

# Unpacks Debian's source package $1 into CACHE/src/$1 (once); its tree's path in $tree.
source_tree() {
  local pkg="$1" dir="$cache/src/$1"
  if [ ! -f "$dir/.unpacked" ]; then
    apt_setup
    rm -rf "$dir" && mkdir -p "$dir"
    step "apt-get source $pkg"
    (cd "$dir" && apt-get "${apt_opts[@]}" source -q "$pkg" >"$dir/source.log" 2>&1) || { cat "$dir/source.log" >&2; exit 1; }
    touch "$dir/.unpacked"
  fi
  tree="$(find "$dir" -mindepth 1 -maxdepth 1 -type d | head -n1)"
}

cmake_lib() {  # name, source tree, cmake options...
  local name="$1" src="$2"; shift 2
  local bdir="$cache/build/$name"
  step "building $name"
  rm -rf "$bdir"
  emcmake cmake -S "$src" -B "$bdir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DCMAKE_CROSSCOMPILING_EMULATOR=/usr/bin/node -DBUILD_SHARED_LIBS=OFF "$@" >"$cache/$name.log" 2>&1 \
    && cmake --build "$bdir" -j"$jobs" >>"$cache/$name.log" 2>&1 \
    && cmake --install "$bdir" >>"$cache/$name.log" 2>&1 \
    || { tail -n 40 "$cache/$name.log" >&2; echo "web_libs: $name failed; the log is $cache/$name.log" >&2; exit 1; }
}

if ! done_already headers; then
  step "header-only libraries from Debian's -dev packages"
  for d in spdlog fmt nlohmann glm stb; do
    [ -d "/usr/include/$d" ] || { echo "web_libs: /usr/include/$d missing (bash scripts/deps.sh web)" >&2; exit 1; }
    rm -rf "${prefix:?}/include/$d" && cp -r "/usr/include/$d" "$prefix/include/$d"
  done
  mark headers
fi

if ! done_already sdl2; then
  source_tree libsdl2; src="$tree"
  cmake_lib sdl2 "$src" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_THREADS=OFF -DSDL_PTHREADS=OFF
  mark sdl2
fi

if ! done_already sdl2_mixer; then
  source_tree libsdl2-mixer; src="$tree"
  cmake_lib sdl2_mixer "$src" -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_DEPS_SHARED=OFF \
    -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_MP3=OFF \
    -DSDL2MIXER_VORBIS=OFF -DSDL2MIXER_WAVE=ON -DSDL2MIXER_CMD=OFF -DSDL2MIXER_WAVPACK=OFF \
    -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" -DSDL2_DIR="$prefix/lib/cmake/SDL2"
  # Its CMake build installs no pkg-config file; the game's build finds it by one.
  [ -f "$prefix/lib/pkgconfig/SDL2_mixer.pc" ] || cat >"$prefix/lib/pkgconfig/SDL2_mixer.pc" <<PC
prefix=$prefix
libdir=\${prefix}/lib
includedir=\${prefix}/include
Name: SDL2_mixer
Description: SDL2_mixer (WAV only), built for the browser
Version: $(basename "$src" | sed 's/^[^0-9]*//; s/[+~].*//')
Requires: sdl2
Libs: -L\${libdir} -lSDL2_mixer
Cflags: -I\${includedir}/SDL2
PC
  mark sdl2_mixer
fi

if ! done_already freetype; then
  source_tree freetype; src="$tree"
  cmake_lib freetype "$src" -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
    -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
  mark freetype
fi

if ! done_already bullet; then
  source_tree bullet; src="$tree"
  cmake_lib bullet "$src" -DBUILD_BULLET2_DEMOS=OFF -DBUILD_CPU_DEMOS=OFF -DBUILD_OPENGL3_DEMOS=OFF \
    -DBUILD_EXTRAS=OFF -DBUILD_UNIT_TESTS=OFF -DBUILD_PYBULLET=OFF -DINSTALL_LIBS=ON -DUSE_GLUT=OFF \
    -DBUILD_ENET=OFF -DBUILD_CLSOCKET=OFF -DUSE_GRAPHICAL_BENCHMARK=OFF -DUSE_DOUBLE_PRECISION=OFF
  mark bullet
fi

if ! done_already sqlite; then
  # No package ships the amalgamation: Debian's tree makes it (configure, then make sqlite3.c).
  source_tree sqlite3; src="$tree"
  bdir="$cache/build/sqlite"
  step "building sqlite"
  rm -rf "$bdir" && mkdir -p "$bdir"
  ( cd "$bdir" && "$src/configure" >"$cache/sqlite.log" 2>&1 && make -j"$jobs" sqlite3.c sqlite3.h >>"$cache/sqlite.log" 2>&1 \
    && emcc -O2 -c sqlite3.c -o sqlite3.o -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_WAL -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_DQS=0 \
       >>"$cache/sqlite.log" 2>&1 && emar rcs "$prefix/lib/libsqlite3.a" sqlite3.o \
    && cp sqlite3.h "$prefix/include/" ) \
    || { tail -n 40 "$cache/sqlite.log" >&2; echo "web_libs: sqlite failed; the log is $cache/sqlite.log" >&2; exit 1; }
  [ -f "$prefix/lib/libsqlite3.a" ] || { echo "web_libs: sqlite made no library" >&2; exit 1; }
  mark sqlite
fi
step "ready in $prefix"
