#!/usr/bin/env bash
# Installs what is missing, builds Hardel and shows the devices of a simulated machine with the
# hardel tool (the listdevices example stands in while the tool is not built).
#   scripts/run.sh [machine.xml]      default: examples/machines/example.xml
set -euo pipefail
source "$(dirname "$0")/lib.sh"

machine="${1:-$HARDEL_ROOT/examples/machines/example.xml}"
machine="$(realpath "$machine")"
[ -f "$machine" ] || { echo "run.sh: no machine file $machine" >&2; exit 1; }

bash "$HARDEL_ROOT/scripts/install-deps.sh"

build_dir="${BUILD_DIR:-$HARDEL_ROOT/build}"
hardel_configure "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo
hardel_build "$build_dir"

find_program_in_build() {
    find "$build_dir" -type f -name "$1" -perm -u+x -not -path '*/CMakeFiles/*' -print -quit
}

export HARDEL_FAKEHW="$machine"
tool="$(find_program_in_build hardel)"
if [ -n "$tool" ]; then
    echo "run.sh: $tool --machine $machine list"
    exec "$tool" --machine "$machine" list
fi
example="$(find_program_in_build listdevices)"
if [ -n "$example" ]; then
    echo "run.sh: HARDEL_FAKEHW=$machine $example"
    exec "$example"
fi
echo "run.sh: neither the hardel tool nor the listdevices example was built" >&2
exit 1
