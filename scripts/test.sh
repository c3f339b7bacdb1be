#!/bin/sh
# Installs what is missing, builds the sanitizer tree (and the fuzz targets,
# when clang's fuzzer runtime is there) and runs every test inside a private
# network namespace with only loopback up. With --each-function, every test
# function then runs once more alone (scripts/test-each-function.sh); CI does
# that. What the run makes in the temporary directory goes with it.
# usage: scripts/test.sh [--each-function]
set -eu
cd "$(dirname "$0")/.."
scripts/install-deps.sh
. scripts/netns.sh

build=build-test
jobs=$(nproc)
export CCACHE_BASEDIR="$(pwd)" CCACHE_NOHASHDIR=1
export CCACHE_DIR="${CCACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/ccache}"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DMORV_SANITIZE=ON -DMORV_BENCH=OFF
cmake --build "$build" -j "$jobs"
# the fuzz entry of the suite runs the targets; they are built here, not
# from inside a parallel ctest
if ctest --test-dir "$build" -N -R '^fuzz_decoders$' | grep -q '^Total Tests: 1$'; then
  fuzz/build.sh . "$build/fuzz-build" "$jobs"
fi

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir "$tmp/tmp"
export HOME="$tmp" XDG_CONFIG_HOME="$tmp/.config" TMPDIR="$tmp/tmp"
# each test's sanitizer options (full unwinding, tests/lsan.supp) come with
# its CTest entry (tests/CMakeLists.txt)

each=""
if [ "${1:-}" = "--each-function" ]; then
  each=" && scripts/test-each-function.sh '$build'"
fi
# not exec: the trap removes the temporary folder when the tests are done
status=0
$netns sh -c "ip link set lo up && ctest --test-dir '$build' --output-on-failure -j $jobs$each" || status=$?
exit $status
