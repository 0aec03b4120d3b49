#!/usr/bin/env bash
# The browser build's tests, from a clean clone of this checkout's HEAD (build/web-test/clone):
# builds the page there (the libraries from the checkout's cache, build/web-libs, built once by
# scripts/web_libs.sh) and a native headless game from the same clone (for the step's cost
# against the page's), installs playwright-core from npm (web/test/package-lock.json, into
# build/web-node), and runs web/test/web_test.js in headless Chromium (Debian's). The screenshots
# go to build/web-shots.
#   bash scripts/test-web.sh
# JOBS=N sets the parallel jobs (default 6).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
jobs="${JOBS:-6}"
bash scripts/deps.sh web
bash scripts/deps.sh core
libs="${CREWGUN_WEB_LIBS:-$root/build/web-libs}"
bash scripts/web_libs.sh "$libs"

work="$root/build/web-test"
clone="$work/clone"
rm -rf "$clone"
mkdir -p "$work"
git clone -q --no-hardlinks "$root" "$clone"
echo "test-web: clone of $(git -C "$clone" log -1 --format='%h %s' | cut -c1-80)"

out="$clone/build/web"
(
  cd "$clone"
  export NODE_PATH=/usr/share/nodejs NODE_OPTIONS=--no-experimental-fetch
  launcher=()
  command -v ccache >/dev/null && launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  cmake --preset web -DCREWGUN_WEB_LIBS="$libs" -DCREWGUN_WEB_OUT="$out" "${launcher[@]}" >/dev/null
  cmake --build --preset web -j"$jobs"
)
node web/budget.js "$out" || true
node web/playable.js --dir "$out"

# The same game natively, headless and optimised: the level run's step timed on it too.
(
  cd "$clone"
  launcher=()
  command -v ccache >/dev/null && launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  cmake -S . -B build/native -G Ninja -DCMAKE_BUILD_TYPE=Release -DCREWGUN_DESKTOP=OFF -DCREWGUN_JAVA=OFF \
    -DCREWGUN_TESTS=OFF -DCREWGUN_BENCH=OFF "${launcher[@]}" >/dev/null
  cmake --build build/native -j"$jobs" --target crewgun
)

node_dir="$root/build/web-node"
mkdir -p "$node_dir"
if ! cmp -s web/test/package-lock.json "$node_dir/package-lock.json" || [ ! -d "$node_dir/node_modules/playwright-core" ]; then
  cp web/test/package.json web/test/package-lock.json "$node_dir/"
  (cd "$node_dir" && npm ci --no-audit --no-fund --ignore-scripts)
fi

NODE_PATH="$node_dir/node_modules" CREWGUN_WEB_DIR="$out" CREWGUN_NATIVE="$clone/build/native/crewgun" \
  CREWGUN_SHOTS="$root/build/web-shots" node --test-reporter=spec --test "$clone/web/test/web_test.js"
