#!/usr/bin/env bash
# Builds the libFuzzer targets with Debian's clang and runs each for SECONDS (default 60):
#   bash scripts/fuzz.sh [SECONDS] [TARGET...]
# Targets: ad_records, bridge_decode, content, pack (all when none is named). Crashes are left in build/fuzz/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(ad_records bridge_decode content pack)

bash scripts/deps.sh
need=()
for p in clang libclang-rt-dev; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || need+=("$p")
done
if [ ${#need[@]} -gt 0 ]; then
  sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${need[@]}"
fi

CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCREWGUN_FUZZ=ON -DCREWGUN_TESTS=OFF -DCREWGUN_BENCH=OFF
ninja -C build/fuzz "${targets[@]/#/fuzz_}"

for t in "${targets[@]}"; do
  corpus=build/fuzz/corpus/$t
  mkdir -p "$corpus"
  seeds=()
  [ "$t" = ad_records ] && seeds=(content/resources/Ad/Init/*/)
  if [ "$t" = content ]; then  # the shipped scenes, templates and levels, flat
    mkdir -p build/fuzz/seeds/content
    find content -name '*.json' -exec sh -c 'cp "$1" "build/fuzz/seeds/content/$(echo "$1" | tr "/ " "__")"' _ {} \;
    seeds=(build/fuzz/seeds/content)
  fi
  if [ "$t" = pack ]; then  # a small pack, made by the packer from a few shipped files
    ninja -C build/fuzz crewgun-pack
    rm -rf build/fuzz/seeds/pack-src && mkdir -p build/fuzz/seeds/pack build/fuzz/seeds/pack-src/resources/looks
    cp content/project.json build/fuzz/seeds/pack-src/
    cp content/resources/looks/*.json build/fuzz/seeds/pack-src/resources/looks/
    build/fuzz/crewgun-pack build/fuzz/seeds/pack-src build/fuzz/seeds/pack/looks.pack
    seeds=(build/fuzz/seeds/pack)
  fi
  extra=()
  [ "$t" = ad_records ] && extra=(-max_len=4096)
  echo "== fuzz_$t for ${seconds}s"
  (cd build/fuzz && ./fuzz/fuzz_"$t" -max_total_time="$seconds" "${extra[@]}" \
     "../../$corpus" "${seeds[@]/#/../../}")
done
