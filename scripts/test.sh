#!/bin/sh
# Installs what is missing, builds the sanitizer tree and runs every test
# inside a private network namespace with only loopback up. With
# --each-function, every test function then runs once more alone
# (scripts/test-each-function.sh); CI does that.
# usage: scripts/test.sh [--each-function]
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
# Full unwinding on every allocation: Qt is built without frame pointers, so
# the fast unwinder stops inside Qt and a leak report would not show where the
# allocation came from. It costs CPU time, not much wall time (see README).
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:fast_unwind_on_malloc=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export LSAN_OPTIONS="suppressions=$(pwd)/tests/lsan.supp:print_suppressions=1"

jobs=$(nproc)
each=""
if [ "${1:-}" = "--each-function" ]; then
  each=" && scripts/test-each-function.sh '$build'"
fi
if [ "$(id -u)" -eq 0 ]; then ns="unshare -n"; else ns="unshare -rn"; fi
exec $ns sh -c "ip link set lo up && ctest --test-dir '$build' --output-on-failure -j $jobs$each"
