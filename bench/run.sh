#!/bin/sh
# Builds the benchmarks in a Release tree without sanitizers and runs the
# session, mirror and board canvas benchmarks in a new network namespace with only
# loopback up. Each prints "name: value unit" lines, baselines included.
# usage: bench/run.sh [BUILD_DIR]   (default: build-bench beside the sources)
set -eu
src=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$src/build-bench}

cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DMORV_SANITIZE=OFF >/dev/null
cmake --build "$build" --target bench_dispatch bench_loopback bench_decode bench_table bench_boardcanvas

if [ "$(id -u)" -eq 0 ]; then unshare="unshare -n"; else unshare="unshare -rn"; fi
export QT_QPA_PLATFORM=offscreen
$unshare sh -c "ip link set lo up && for b in bench_dispatch bench_loopback bench_decode bench_table bench_boardcanvas; do echo \"# \$b\"; '$build'/\$b || exit 1; done"
