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

# ctest starts each test under qemu-arm, but some tests start ARM programs themselves (the
# hardel tool, a packaged consumer program). Let the kernel hand ARM executables to qemu-arm, as
# Debian's qemu-user-binfmt does on a booted system.
register_binfmt() {
    local dir=/proc/sys/fs/binfmt_misc
    [ -e "$dir/qemu-arm" ] && return 0
    if [ ! -e "$dir/register" ]; then
        mount -t binfmt_misc binfmt_misc "$dir" 2>/dev/null || return 1
    fi
    [ -e "$dir/qemu-arm" ] && return 0
    # ELF, 32-bit, little-endian, executable or shared object, machine ARM (40).
    printf '%s' ':qemu-arm:M::\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x28\x00:\xff\xff\xff\xff\xff\xff\xff\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff:/usr/bin/qemu-arm:F' \
        >"$dir/register" 2>/dev/null
}
if [ "$(id -u)" -eq 0 ] && register_binfmt; then
    echo "arm-build.sh: ARM executables run through qemu-arm (binfmt_misc)"
else
    echo "arm-build.sh: warning: could not register qemu-arm with binfmt_misc; tests that start ARM programs themselves will fail" >&2
fi

# QProcess under qemu-arm needs forkfd to believe the kernel has no pidfds (see the source). The
# ARM loader preloads the fix through an ld.so.preload in qemu's prefix directory: an LD_PRELOAD
# variable would reach the host's loader too when an ARM program starts another one.
qemu_root="$build_dir/qemu-root"
nopidfd="$qemu_root/qemu_nopidfd.so"
mkdir -p "$qemu_root/etc"
arm-linux-gnueabihf-gcc -shared -fPIC -O2 -Wall -Wextra -Werror \
    -o "$nopidfd" "$HARDEL_ROOT/scripts/arm/qemu_nopidfd.c" -ldl
echo "$nopidfd" >"$qemu_root/etc/ld.so.preload"
export QEMU_LD_PREFIX="$qemu_root"

# Tests that configure a project of their own (the packaging check) cross-compile it too.
export CMAKE_TOOLCHAIN_FILE="$HARDEL_ROOT/cmake/toolchains/arm-linux-gnueabihf.cmake"
hardel_ctest "$build_dir" "$@"
