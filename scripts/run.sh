#!/bin/sh
# Installs what is missing, builds the client and starts it. With a demo
# server built, it is started in the background and the client connects to it.
# usage: scripts/run.sh [--no-demo] [client options...]
set -eu
cd "$(dirname "$0")/.."
scripts/install-deps.sh
export CCACHE_BASEDIR="$(pwd)" CCACHE_NOHASHDIR=1
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMORV_TESTS=ON >/dev/null
cmake --build build

[ -d build/lang ] && export MORVIKELUND_LOCALE_PATH="${MORVIKELUND_LOCALE_PATH:-$(pwd)/build/lang}"

demo=1
if [ "${1:-}" = "--no-demo" ]; then demo=0; shift; fi
if [ "$demo" -eq 1 ] && [ -x build/morvikelund-demo-server ]; then
  build/morvikelund-demo-server --listen 127.0.0.1:5740 &
  server=$!
  trap 'kill $server 2>/dev/null || true' EXIT INT TERM
  build/morvikelund-client -c 127.0.0.1:5740 "$@"
else
  build/morvikelund-client "$@"
fi
