#!/usr/bin/env bash
# Builds the browser build into build/web/ (index.html, crewgun.js, crewgun.wasm, crewgun.data
# and the page's scripts) and serves it:
#   bash scripts/web.sh [--host ADDRESS] [--port N] [--build-only]
# It installs what it needs first (scripts/deps.sh web: Debian's emscripten, chromium, ...) and
# builds the libraries from Debian's source packages once, into build/web-libs
# ($CREWGUN_WEB_LIBS), reused after that. The server listens on 127.0.0.1:8080 by default;
# --host 0.0.0.0 (or the machine's address) lets a phone on the same network open the page.
# The build prints the page's transfer size (gzipped, as served) against its 4 MB budget, and
# makes the single-file playable of level 1 (build/web/playable.html, web/playable.js).
set -euo pipefail
cd "$(dirname "$0")/.."
usage="usage: bash scripts/web.sh [--host ADDRESS] [--port N] [--build-only]"
host=127.0.0.1 port=8080 serve=1
while [ $# -gt 0 ]; do
  case "$1" in
    --host) [ $# -ge 2 ] || { echo "web.sh: --host needs a value" >&2; echo "$usage" >&2; exit 2; }; host="$2"; shift 2 ;;
    --port) [[ "${2:-}" =~ ^[0-9]+$ ]] || { echo "web.sh: --port needs a number" >&2; echo "$usage" >&2; exit 2; }; port="$2"; shift 2 ;;
    --build-only) serve=0; shift ;;
    -h|--help) echo "$usage"; exit 0 ;;
    *) echo "web.sh: unknown argument \"$1\"" >&2; echo "$usage" >&2; exit 2 ;;
  esac
done

bash scripts/deps.sh web
libs="${CREWGUN_WEB_LIBS:-$PWD/build/web-libs}"
bash scripts/web_libs.sh "$libs"
out="${CREWGUN_WEB_OUT:-$PWD/build/web}"
(
  # emcc's JS optimiser finds acorn in Debian's node path; node 20 must not use fetch for files.
  export NODE_PATH=/usr/share/nodejs NODE_OPTIONS=--no-experimental-fetch
  launcher=()
  command -v ccache >/dev/null && launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  cmake --preset web -DCREWGUN_WEB_LIBS="$libs" -DCREWGUN_WEB_OUT="$out" "${launcher[@]}" >/dev/null
  cmake --build --preset web
)
node web/budget.js "$out" || echo "web.sh: the page is over its transfer budget (above)" >&2
# The single-file playable of level 1 beside it (build/web/playable.html).
node web/playable.js --dir "$out" || echo "web.sh: the playable is over its 5 MB" >&2
[ "$serve" = 1 ] || exit 0
exec node web/serve.js --dir "$out" --host "$host" --port "$port"
