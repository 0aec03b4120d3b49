#!/usr/bin/env bash
# Installs the Debian packages the build, the game and the tests need. Idempotent: does nothing
# when every package is already present.
#   bash scripts/deps.sh         everything: the desktop player, the JVM tests, the GL tests, the
#                                campaign tool's pictures (PLplot)
#   bash scripts/deps.sh core    the core only: the headless game and its suite (preset headless)
#   bash scripts/deps.sh art     what the asset generators under tools/ need (Pillow, fontTools and
#                                the CJK font tools/make_font.py cuts down)
#   bash scripts/deps.sh web     the browser build and its tests: Debian's emscripten, what
#                                apt-get source and the libraries' builds need, chromium
set -euo pipefail

core=(
  build-essential cmake ninja-build pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libsqlite3-dev sqlite3
  nlohmann-json3-dev libspdlog-dev libglm-dev
  libbullet-dev libstb-dev
)
desktop=(
  libsdl2-dev libsdl2-mixer-dev libepoxy-dev libfreetype-dev
  xvfb xauth xdotool libgl1-mesa-dri python3-pil python3-fonttools
  openjdk-17-jdk-headless
  libplplot-dev plplot-driver-cairo
)
art=(python3-pil python3-fonttools fonts-wqy-microhei)
web=(
  emscripten nodejs dpkg-dev tcl cmake ninja-build pkg-config make gzip
  nlohmann-json3-dev libspdlog-dev libfmt-dev libglm-dev libstb-dev
  chromium
)
case "${1:-all}" in
  core) packages=("${core[@]}") ;;
  art) packages=("${art[@]}") ;;
  web) packages=("${web[@]}") ;;
  all) packages=("${core[@]}" "${desktop[@]}") ;;
  *) echo "deps.sh: unknown set '$1' (core, art, web, or nothing for everything)" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "installing: ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
