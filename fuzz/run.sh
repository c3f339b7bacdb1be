#!/bin/sh
# Builds the libFuzzer targets with clang in their own tree and runs them,
# sharing the given number of seconds between them. The tree is a Debug build
# optimised like a release: assertions stay on, so a broken invariant is found
# as a crash, not only what the sanitizers see.
# usage: fuzz/run.sh SOURCE_DIR BUILD_DIR SECONDS
set -eu
src=$1
build=$2
seconds=$3

cmake -S "$src" -B "$build" -G Ninja \
  -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O2 -g" \
  -DCMAKE_CXX_COMPILER=clang++ \
  -DMORV_FUZZ=ON -DMORV_TESTS=OFF -DMORV_BENCH=OFF >/dev/null
cmake --build "$build" --target fuzzers

fuzzers=$(find "$build" -maxdepth 3 -type f -name '*_fuzzer' -perm -u+x | sort)
n=$(echo "$fuzzers" | wc -l)
per=$(( seconds / n ))
[ "$per" -ge 5 ] || per=5

status=0
for f in $fuzzers; do
  name=$(basename "$f" _fuzzer)
  work=$(mktemp -d)
  seeds="$src/fuzz/corpus/$name"
  mkdir -p "$work/artifacts"
  echo "fuzzing $name for $per s"
  if ! "$f" -max_total_time="$per" -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$work/artifacts/" "$work" ${seeds:+$( [ -d "$seeds" ] && echo "$seeds")} ; then
    echo "fuzzer $name found a failure; artifacts in $work/artifacts"
    status=1
  else
    rm -rf "$work"
  fi
done
exit $status
