#!/usr/bin/env bash
# Builds Hardel with a sanitizer and runs tests under it; any report fails the run.
#   scripts/sanitize.sh address   ASan + UBSan (+ LeakSanitizer), whole suite, in build-asan/
#   scripts/sanitize.sh thread    TSan, the tests labelled "threads", in build-tsan/
# Extra arguments go to ctest (for example -R tst_device).
set -euo pipefail
source "$(dirname "$0")/lib.sh"

kind="${1:-}"
shift || true
supp="$HARDEL_ROOT/scripts/sanitizers"

# suppressions=<file> for the runtime, when the project keeps one for it.
suppressions_of() {
    [ -f "$supp/$1.supp" ] && printf ':suppressions=%s' "$supp/$1.supp"
    return 0
}

case "$kind" in
    address)
        build_dir="${BUILD_DIR:-$HARDEL_ROOT/build-asan}"
        export ASAN_OPTIONS="halt_on_error=1:abort_on_error=0:detect_leaks=1:strict_init_order=1:check_initialization_order=1:detect_stack_use_after_return=1:print_suppressions=0$(suppressions_of asan)"
        export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:print_suppressions=0$(suppressions_of ubsan)"
        export LSAN_OPTIONS="print_suppressions=0$(suppressions_of lsan)"
        ctest_args=()
        ;;
    thread)
        build_dir="${BUILD_DIR:-$HARDEL_ROOT/build-tsan}"
        # Not ignore_noninstrumented_modules: it also blinds ThreadSanitizer to every thread that
        # the uninstrumented Qt starts. Qt's own event dispatcher rather than GLib's, which is
        # uninstrumented too and would add its own invisible locks to every event loop.
        export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:print_suppressions=0$(suppressions_of tsan)"
        export QT_NO_GLIB=1
        ctest_args=(-L threads)
        # TSan's shadow layout needs a predictable address space on kernels with large mmap
        # randomisation; without ASLR every kernel works.
        HARDEL_CTEST_WRAPPER=(env LD_PRELOAD="$build_dir/sanitizers/hardel_tsan_qthread.so"
                              setarch "$(uname -m)" -R)
        ;;
    *)
        echo "usage: scripts/sanitize.sh address|thread [ctest arguments]" >&2
        exit 2
        ;;
esac

bash "$HARDEL_ROOT/scripts/install-deps.sh"

hardel_configure "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHARDEL_SANITIZE="$kind" \
    -DHARDEL_BUILD_BENCH=OFF -DHARDEL_BUILD_FUZZERS=OFF
hardel_build "$build_dir"
echo "sanitize.sh: ${ASAN_OPTIONS:+ASAN_OPTIONS=$ASAN_OPTIONS }${TSAN_OPTIONS:+TSAN_OPTIONS=$TSAN_OPTIONS}"
hardel_ctest "$build_dir" "${ctest_args[@]}" "$@"
