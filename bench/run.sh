#!/bin/sh
# Builds the benchmarks in a Release tree without sanitizers and runs every
# one of them in a new network namespace with only loopback up. Each prints
# "name: value unit" lines, baselines included.
# usage: bench/run.sh [BUILD_DIR]   (default: build-bench beside the sources)
set -eu
src=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$src/build-bench}

. "$src/scripts/netns.sh"
cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DMORV_SANITIZE=OFF -DMORV_BENCH=ON >/dev/null
cmake --build "$build" --target benchmarks

export QT_QPA_PLATFORM=offscreen
$netns sh -c "ip link set lo up && while read -r b; do echo \"# \$b\"; '$build'/\$b </dev/null || exit 1; done < '$build/benchmarks.txt'"
