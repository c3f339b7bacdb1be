#!/bin/sh
# Installs what is missing, builds the sanitizer tree and runs every test
# inside a private network namespace with only loopback up.
set -eu
cd "$(dirname "$0")/.."
scripts/install-deps.sh

build=build-test
export CCACHE_BASEDIR="$(pwd)" CCACHE_NOHASHDIR=1
export CCACHE_DIR="${CCACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/ccache}"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DMORV_SANITIZE=ON
cmake --build "$build"

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export HOME="$tmp" XDG_CONFIG_HOME="$tmp/.config"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export LSAN_OPTIONS="suppressions=$(pwd)/tests/lsan.supp:print_suppressions=0"

jobs=$(nproc)
if [ "$(id -u)" -eq 0 ]; then ns="unshare -n"; else ns="unshare -rn"; fi
exec $ns sh -c "ip link set lo up && exec ctest --test-dir '$build' --output-on-failure -j $jobs"
