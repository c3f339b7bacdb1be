#!/bin/sh
# Runs the libFuzzer targets of a tree that fuzz/build.sh built, one after
# the other, sharing the given number of seconds between them, each from its
# seeds in fuzz/corpus. Exits with 77 when the tree holds no targets.
# usage: fuzz/run.sh SOURCE_DIR BUILD_DIR SECONDS
set -eu
src=$1
build=$2
seconds=$3

fuzzers=$(find "$build" -maxdepth 1 -type f -name '*_fuzzer' -perm -u+x | sort)
if [ -z "$fuzzers" ]; then
  echo "no fuzz targets in $build: build them first with fuzz/build.sh $src $build"
  exit 77
fi
n=$(echo "$fuzzers" | wc -l)
per=$(( seconds / n ))
[ "$per" -ge 5 ] || per=5

status=0
for f in $fuzzers; do
  name=$(basename "$f" _fuzzer)
  work=$(mktemp -d)
  seeds="$src/fuzz/corpus/$name"
  [ -d "$seeds" ] || seeds=""
  options=""
  # tile downloads of a large board take more than libFuzzer's default length
  [ "$name" = mirror ] && options="-max_len=65536"
  mkdir -p "$work/artifacts"
  echo "fuzzing $name for $per s"
  if ! "$f" -max_total_time="$per" -rss_limit_mb=2048 -print_final_stats=1 $options \
      -artifact_prefix="$work/artifacts/" "$work" $seeds; then
    echo "fuzzer $name found a failure; artifacts in $work/artifacts"
    status=1
  else
    rm -rf "$work"
  fi
done
exit $status
