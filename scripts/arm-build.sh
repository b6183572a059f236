#!/usr/bin/env bash
# Cross-builds Hardel for 32-bit ARM (armhf) against Debian's armhf Qt 5 (multiarch) and runs the
# whole test suite under qemu-arm user-mode emulation.
#   scripts/arm-build.sh [ctest arguments]      build directory: $BUILD_DIR, default build-armhf/
set -euo pipefail
source "$(dirname "$0")/lib.sh"

bash "$HARDEL_ROOT/scripts/install-deps.sh" --arm

build_dir="${BUILD_DIR:-$HARDEL_ROOT/build-armhf}"
# No armhf Google Benchmark is installed: the benchmarks are measured natively.
hardel_configure "$build_dir" \
    -DCMAKE_TOOLCHAIN_FILE="$HARDEL_ROOT/cmake/toolchains/arm-linux-gnueabihf.cmake" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DHARDEL_BUILD_BENCH=OFF -DHARDEL_BUILD_FUZZERS=OFF
hardel_build "$build_dir"

# Prove that what was built is ARM code before running it.
lib="$(find "$build_dir" -name 'libhardel.so.*' -type f -print -quit)"
if [ -z "$lib" ] || ! LC_ALL=C od -An -tx1 -j18 -N2 "$lib" | grep -q '28 00'; then
    echo "arm-build.sh: ${lib:-libhardel} is not an ARM shared library" >&2
    exit 1
fi
echo "arm-build.sh: $(basename "$lib") is 32-bit ARM; running the tests under qemu-arm"

hardel_ctest "$build_dir" "$@"
