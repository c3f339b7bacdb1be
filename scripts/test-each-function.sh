#!/bin/sh
# Runs every test function of every QtTest program of a built tree alone: one
# process per function, with the command, folder and environment CTest gives
# its program and a fresh HOME. A function that relies on one run before it,
# or leaves a session, a window or a leak for the next one to clean up, fails
# here. Programs run side by side, the functions of one after the other.
#
# Run it inside a private network namespace with only loopback up, as
# scripts/test.sh does.
# usage: scripts/test-each-function.sh [BUILD_DIR] [JOBS]
set -eu

if [ "${1:-}" = "--program" ]; then
  # one program: $2 is the stem of its .cmd, .dir and .env files
  stem=$2
  cmd=$(cat "$stem.cmd")
  dir=$(cat "$stem.dir")
  name=$(basename "$cmd")
  home=$(sed -n 's/^HOME=//p' "$stem.env")
  cd "$dir"

  # run_alone FRESH ARGS...: the program's arguments with the environment
  # CTest sets, every path below its HOME moved below FRESH
  run_alone() {
    fresh=$1
    shift
    n=$#
    while IFS= read -r kv; do
      value=${kv#*=}
      if [ -n "$home" ]; then
        case $value in "$home"*) value="$fresh${value#"$home"}" ;; esac
      fi
      set -- "$@" "${kv%%=*}=$value"
    done <"$stem.env"
    while [ "$n" -gt 0 ]; do
      set -- "$@" "$1"
      shift
      n=$((n - 1))
    done
    env "$@"
  }

  mkdir -p "$stem.home"
  functions=$(run_alone "$stem.home" "$cmd" -functions 2>/dev/null | sed -n 's/()$//p') || true
  rm -rf "$stem.home"
  if [ -z "$functions" ]; then
    echo "$name: lists no test functions" >>"$stem.failed"
    exit 0
  fi
  for f in $functions; do
    fresh="$stem.home.$f"
    mkdir -p "$fresh"
    echo "$name $f" >>"$stem.ran"
    if ! run_alone "$fresh" timeout 300 "$cmd" "$f" >"$stem.log.$f" 2>&1; then
      echo "$name $f" >>"$stem.failed"
      {
        echo "==== $name $f failed when run alone; its last lines:"
        tail -n 60 "$stem.log.$f"
      } >&2
    fi
    rm -rf "$fresh" "$stem.log.$f"
  done
  exit 0
fi

self=$(cd "$(dirname "$0")" && pwd)/$(basename "$0")
build=${1:-$(dirname "$self")/../build-test}
jobs=${2:-$(nproc)}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# one .cmd, .dir and .env file per QtTest program, from CTest's own listing
ctest --test-dir "$build" -N -V | awk -v out="$tmp" '
  function number(line) { n = line; sub(/:.*/, "", n); return n }
  /^[0-9]+: Test command: / { n = number($0); v = $0; sub(/^[0-9]+: Test command: /, "", v); cmd[n] = v; next }
  /^[0-9]+: Working Directory: / { n = number($0); v = $0; sub(/^[0-9]+: Working Directory: /, "", v); dir[n] = v; next }
  /^[0-9]+:  [A-Za-z_][A-Za-z0-9_]*=/ { n = number($0); v = $0; sub(/^[0-9]+:  /, "", v); env[n] = env[n] v "\n"; next }
  END {
    for(n in cmd)
      if(cmd[n] ~ /\/tst_[A-Za-z0-9_]+$/)
      {
        printf "%s\n", cmd[n] > (out "/" n ".cmd")
        printf "%s\n", dir[n] > (out "/" n ".dir")
        printf "%s", env[n] > (out "/" n ".env")
      }
  }'

programs=$(ls "$tmp" | sed -n 's/\.cmd$//p' | wc -l)
if [ "$programs" -eq 0 ]; then
  echo "no test programs in $build"
  exit 1
fi
ls "$tmp" | sed -n "s|\.cmd$||p" | sed "s|^|$tmp/|" | xargs -n 1 -P "$jobs" sh "$self" --program

ran=$(cat "$tmp"/*.ran 2>/dev/null | wc -l)
if cat "$tmp"/*.failed >"$tmp/failed" 2>/dev/null && [ -s "$tmp/failed" ]; then
  echo "$(wc -l <"$tmp/failed") of $ran test functions failed when run alone:"
  sort "$tmp/failed"
  exit 1
fi
echo "all $ran test functions of $programs programs passed when run alone"
