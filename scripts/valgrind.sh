#!/usr/bin/env bash
# Builds Hardel without sanitizers and runs the test suite under valgrind memcheck, in
# build-valgrind/; any definite leak or invalid access (read, write, free, use of an
# uninitialised value) fails its test and the run. Possible and still-reachable blocks are Qt's
# process-wide caches and are not counted.
#   scripts/valgrind.sh                  the whole suite
#   scripts/valgrind.sh -R tst_hostile   ctest arguments select tests
# Tests that only drive cmake (packaging, the QML install) are left out, valgrind would check
# cmake, not us, and so is the run of the element test against that install, which repeats the
# one against the build tree. Regular expressions are not compiled to machine code: memcheck
# takes what PCRE's JIT writes for reads of uninitialised memory. Memcheck runs a test 20 to 50
# times slower: each test may take up to HARDEL_VALGRIND_TIMEOUT seconds (default 3600).
set -euo pipefail
source "$(dirname "$0")/lib.sh"

build_dir="${BUILD_DIR:-$HARDEL_ROOT/build-valgrind}"
suppressions="$HARDEL_ROOT/scripts/valgrind.supp"
valgrind="$(command -v valgrind || true)"
if [ -z "$valgrind" ]; then
    echo "valgrind.sh: valgrind is not installed (scripts/install-deps.sh installs it)" >&2
    exit 2
fi

timeout="${HARDEL_VALGRIND_TIMEOUT:-3600}"
hardel_configure "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHARDEL_SANITIZE= \
    -DHARDEL_BUILD_BENCH=OFF -DHARDEL_BUILD_FUZZERS=OFF -DHARDEL_TEST_TIMEOUT="$timeout"
hardel_build "$build_dir"

options="--leak-check=full --errors-for-leak-kinds=definite --error-exitcode=1"
options+=" --show-leak-kinds=definite --track-origins=yes --num-callers=40"
[ -f "$suppressions" ] && options+=" --suppressions=$suppressions"
echo "valgrind.sh: $valgrind $options"

logs="$build_dir/Testing/Temporary"
rm -f "$logs"/MemoryChecker.*.log
export QT_ENABLE_REGEXP_JIT=0
# QtTest's own limit per test function (5 minutes) would end the slow ones first.
export QTEST_FUNCTION_TIMEOUT=$((timeout * 1000))
status=0
hardel_ctest "$build_dir" -T memcheck \
    --overwrite "MemoryCheckCommand=$valgrind" \
    --overwrite "MemoryCheckCommandOptions=$options" \
    -LE packaging -E '^(qml_install|qml_plugins_qmltypes|tst_devices_installed|tst_devicesqml_installed)$' \
    "$@" || status=$?

# ctest keeps one log per test; show the ones that hold a report.
for log in "$logs"/MemoryChecker.*.log; do
    [ -f "$log" ] || continue
    if grep -q -E 'ERROR SUMMARY: [1-9]|definitely lost: [1-9]' "$log"; then
        echo "--- $log"
        cat "$log"
    fi
done
exit $status
