#!/usr/bin/env bash
# Cross-builds the headless game and its suite for ARM, the phones' processor, and runs the suite
# under qemu-user:
#   bash scripts/test-arm.sh [arm64|armhf]...     (both when none is named)
# Installs what is missing: Debian's cross toolchains, qemu-user and the core -dev packages of
# each architecture (multiarch, beside the host's). Builds in build/<arch> (BUILD_ROOT=DIR puts
# them in DIR/<arch>; JOBS=N sets the parallel jobs), without sanitizers: Debian's cross toolchains carry no ASan runtime that
# runs under qemu-user. CTEST_ARGS are passed to ctest (e.g. "-R Physics").
set -euo pipefail
cd "$(dirname "$0")/.."
arches=("$@")
[ ${#arches[@]} -eq 0 ] && arches=(arm64 armhf)
build_root=${BUILD_ROOT:-build}

need=(cmake ninja-build pkg-config qemu-user nlohmann-json3-dev libglm-dev)
for arch in "${arches[@]}"; do
  case "$arch" in
    arm64) need+=(g++-aarch64-linux-gnu) ;;
    armhf) need+=(g++-arm-linux-gnueabihf) ;;
    *) echo "test-arm.sh: unknown architecture '$arch' (arm64 or armhf)" >&2; exit 2 ;;
  esac
  for p in libbullet-dev libsqlite3-dev libspdlog-dev libgtest-dev libgmock-dev libstb-dev; do need+=("$p:$arch"); done
done

missing=()
for p in "${need[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  for arch in "${arches[@]}"; do
    dpkg --print-foreign-architectures | grep -qx "$arch" || "${sudo_cmd[@]}" dpkg --add-architecture "$arch"
  done
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -q
  "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
# Parallel jobs: JOBS, else the cores up to 6 (the test executables' compiles are large).
jobs=${JOBS:-$(( $(nproc) < 6 ? $(nproc) : 6 ))}
status=0
for arch in "${arches[@]}"; do
  dir="$build_root/$arch"
  echo "== $arch: build in $dir"
  start=$SECONDS
  cmake --preset "$arch" -B "$dir" "${launcher[@]}" >/dev/null
  cmake --build "$dir" -j "$jobs"
  built=$((SECONDS - start))
  echo "== $arch: suite under qemu"
  # shellcheck disable=SC2086
  if ctest --test-dir "$dir" --output-on-failure -j "$jobs" ${CTEST_ARGS:-}; then
    echo "== $arch: passed (build ${built} s, suite $((SECONDS - start - built)) s)"
  else
    echo "== $arch: FAILED (build ${built} s, suite $((SECONDS - start - built)) s)"
    status=1
  fi
done
exit $status
