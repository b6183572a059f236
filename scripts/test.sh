#!/usr/bin/env bash
# Installs what is missing, builds Hardel (Ninja, RelWithDebInfo) and runs the whole test suite.
#   scripts/test.sh [extra cmake arguments]     build directory: $BUILD_DIR, default build/
set -euo pipefail
source "$(dirname "$0")/lib.sh"

bash "$HARDEL_ROOT/scripts/install-deps.sh"

build_dir="${BUILD_DIR:-$HARDEL_ROOT/build}"
hardel_configure "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
hardel_build "$build_dir"
hardel_ctest "$build_dir"
