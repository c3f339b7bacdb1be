#!/bin/sh
# Builds the libFuzzer targets with clang in their own tree: a Debug build
# optimised like a release, so that assertions stay on and a broken
# invariant is found as a crash, not only what the sanitizers see.
# usage: fuzz/build.sh SOURCE_DIR BUILD_DIR [JOBS]
set -eu
src=$1
build=$2
jobs=${3:-}

cmake -S "$src" -B "$build" -G Ninja \
  -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O2 -g" \
  -DCMAKE_CXX_COMPILER=clang++ \
  -DMORV_FUZZ=ON -DMORV_TESTS=OFF -DMORV_BENCH=OFF >/dev/null
cmake --build "$build" --target fuzzers ${jobs:+-j "$jobs"}
