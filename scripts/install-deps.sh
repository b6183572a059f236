#!/usr/bin/env bash
# Installs, with apt-get, what building Hardel and running its tests need on Debian 12.
#
#   scripts/install-deps.sh          native build, test suite, sanitizers, fuzzers, docs, benchmarks
#   scripts/install-deps.sh --arm    the same, plus the armhf cross compiler, the armhf Qt 5
#                                    libraries (multiarch) and qemu to run the tests
#
# Only missing packages are installed; when nothing is missing apt is not touched at all.
# Runs as root, or through sudo. The apt output goes to a log that is printed only on failure.
set -euo pipefail

want_arm=0
for arg in "$@"; do
    case "$arg" in
        --arm) want_arm=1 ;;
        -h|--help) sed -n '2,9p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
        *) echo "install-deps.sh: unknown option $arg" >&2; exit 2 ;;
    esac
done

native_packages=(
    build-essential g++ cmake ninja-build pkg-config flex bison libedit-dev help2man
    qtbase5-dev qtbase5-private-dev qtbase5-dev-tools
    qtdeclarative5-dev qml-module-qttest qml-module-qtquick2 qml-module-qtquick-window2
    qtdeclarative5-dev-tools qml-module-qtquick-controls2 qml-module-qtquick-layouts
    qmlscene libqt5svg5
    qttools5-dev qttools5-dev-tools
    libbenchmark-dev time doxygen
    clang libclang-rt-14-dev llvm-14 valgrind
    libudev-dev umockdev libumockdev-dev gir1.2-umockdev-1.0 util-linux
    # the live backend's D-Bus tests (a private bus, python-dbusmock) and the service
    # descriptions they follow (UDisks2's introspection data, UPower's interface XML)
    dbus python3-dbusmock libudisks2-dev upower
)
# The armhf Qt packages are Multi-Arch: same, so they install beside the native ones (same
# versions). The host moc, rcc and lrelease of the native packages serve the cross build.
arm_packages=(
    g++-arm-linux-gnueabihf qemu-user
    libc6:armhf libstdc++6:armhf
    qtbase5-dev:armhf qtbase5-private-dev:armhf qtdeclarative5-dev:armhf
    libqt5core5a:armhf libqt5xml5:armhf libqt5test5:armhf libqt5qml5:armhf
    qml-module-qttest:armhf qml-module-qtquick2:armhf qml-module-qtquick-window2:armhf
    qml-module-qtquick-controls2:armhf qml-module-qtquick-layouts:armhf libqt5svg5:armhf
    libudev-dev:armhf
)

if [ "$(id -u)" -eq 0 ]; then
    as_root=()
elif command -v sudo >/dev/null 2>&1; then
    as_root=(sudo)
else
    echo "install-deps.sh: run as root, or install sudo" >&2
    exit 1
fi

log="$(mktemp -t hardel-apt.XXXXXX)"
trap 'rm -f "$log"' EXIT

run_logged() {
    if ! "$@" >>"$log" 2>&1; then
        echo "install-deps.sh: failed: $*" >&2
        tail -n 40 "$log" >&2
        exit 1
    fi
}

# Prints the packages of the list that are not installed. A name without ":arch" means the native
# (or architecture-independent) package, whatever other architectures have installed.
missing_from() {
    local pkg native
    native="$(dpkg --print-architecture)"
    for pkg in "$@"; do
        if dpkg-query -W -f='${db:Status-Status} ${Architecture}\n' "$pkg" 2>/dev/null \
            | grep -Eq "^installed (${pkg##*:}|${native}|all)\$"; then
            continue
        fi
        printf '%s\n' "$pkg"
    done
}

need_update=0
if [ "$want_arm" -eq 1 ] && ! dpkg --print-foreign-architectures | grep -qx armhf; then
    run_logged "${as_root[@]}" dpkg --add-architecture armhf
    need_update=1
fi

packages=("${native_packages[@]}")
[ "$want_arm" -eq 1 ] && packages+=("${arm_packages[@]}")
mapfile -t missing < <(missing_from "${packages[@]}")

if [ "${#missing[@]}" -eq 0 ] && [ "$need_update" -eq 0 ]; then
    echo "install-deps.sh: all ${#packages[@]} packages present"
    exit 0
fi

export DEBIAN_FRONTEND=noninteractive
apt_opts=(-y -q -o Dpkg::Use-Pty=0 -o DPkg::Lock::Timeout=600 --no-install-recommends)
echo "install-deps.sh: installing ${#missing[@]} packages: ${missing[*]}"
start=$SECONDS
run_logged "${as_root[@]}" apt-get -q -o DPkg::Lock::Timeout=600 update
if [ "${#missing[@]}" -gt 0 ]; then
    run_logged "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install "${apt_opts[@]}" "${missing[@]}"
fi
echo "install-deps.sh: done in $((SECONDS - start)) s"
