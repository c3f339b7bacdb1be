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
# each test's sanitizer options (full unwinding, tests/lsan.supp) come with
# its CTest entry (tests/CMakeLists.txt)

jobs=$(nproc)
each=""
if [ "${1:-}" = "--each-function" ]; then
  each=" && scripts/test-each-function.sh '$build'"
fi
if [ "$(id -u)" -eq 0 ]; then ns="unshare -n"; else ns="unshare -rn"; fi
exec $ns sh -c "ip link set lo up && ctest --test-dir '$build' --output-on-failure -j $jobs$each"
