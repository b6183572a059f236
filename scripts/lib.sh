# Shared by the scripts in this folder (sourced, not run).

HARDEL_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
HARDEL_JOBS="${HARDEL_JOBS:-$(nproc 2>/dev/null || echo 2)}"

# hardel_configure <build dir> [cmake arguments...]
# Configures with Ninja on the first run; later runs reuse the cache and apply the arguments again.
hardel_configure() {
    local dir="$1"
    shift
    local generator=()
    [ -f "$dir/CMakeCache.txt" ] || generator=(-G Ninja)
    cmake -S "$HARDEL_ROOT" -B "$dir" "${generator[@]}" "$@"
}

hardel_build() {
    cmake --build "$1" --parallel "$HARDEL_JOBS"
}

# hardel_ctest <build dir> [ctest arguments...]: an empty selection is a failure, not a pass.
# HARDEL_CTEST_WRAPPER (an array, may be empty) is put in front of ctest.
HARDEL_CTEST_WRAPPER=()
hardel_ctest() {
    local dir="$1"
    shift
    (cd "$dir" && "${HARDEL_CTEST_WRAPPER[@]}" ctest --output-on-failure --no-tests=error \
        --parallel "$HARDEL_JOBS" "$@")
}
