#!/bin/sh
# Installs what is missing, builds the client and the demo server, starts the
# demo server in the background and the client connected to it; the server
# stops when the client exits.
#
# usage: scripts/run.sh [client options...]           client and demo server
#        scripts/run.sh --no-demo [client options...] the client alone, for a real server
set -eu
cd "$(dirname "$0")/.."

demo=1
if [ "${1:-}" = "--no-demo" ]; then demo=0; shift; fi

scripts/install-deps.sh
export CCACHE_BASEDIR="$(pwd)" CCACHE_NOHASHDIR=1
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DMORV_TESTS=OFF -DMORV_BENCH=OFF -DMORV_SANITIZE=OFF -DMORV_FUZZ=OFF >/dev/null
targets="morvikelund-client morvikelund-translations"
[ "$demo" -eq 1 ] && targets="$targets morvikelund-demo-server"
cmake --build build --target $targets

export MORVIKELUND_LOCALE_PATH="${MORVIKELUND_LOCALE_PATH:-$(pwd)/build/lang}"
# the sample LNCV module database, unless another is chosen
export MORVIKELUND_LNCVXML_PATH="${MORVIKELUND_LNCVXML_PATH-$(pwd)/src/resources/lncv}"

if [ "$demo" -eq 0 ]; then
  exec build/morvikelund-client "$@"
fi

port=5740
log=$(mktemp)
build/morvikelund-demo-server --listen 127.0.0.1:$port >"$log" 2>&1 &
server=$!
trap 'kill $server 2>/dev/null || true; wait $server 2>/dev/null || true; rm -f "$log"' EXIT
trap 'exit 130' INT TERM

# wait until it serves, or report why it could not
tries=0
until grep -q "serving" "$log"; do
  if ! kill -0 $server 2>/dev/null || [ $tries -ge 100 ]; then
    echo "the demo server did not start:" >&2
    cat "$log" >&2
    exit 1
  fi
  tries=$((tries + 1))
  sleep 0.1
done
cat "$log"

build/morvikelund-client -c 127.0.0.1:$port "$@"
