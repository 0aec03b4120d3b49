#!/usr/bin/env bash
# Installs what is missing, builds the release game and opens its window (without a display it
# runs the opening headless). Extra arguments go to the game (README.md lists them).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake --preset release >/dev/null
cmake --build --preset release --target crewgun
exec build/release/crewgun "$@"
