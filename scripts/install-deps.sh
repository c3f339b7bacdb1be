#!/bin/sh
# Installs the Debian 12 packages the client needs to build, run and test.
set -eu
packages="qt6-base-dev qt6-base-private-dev qt6-base-dev-tools qt6-websockets-dev qt6-svg-dev libqt6svg6 qt6-qpa-plugins libarchive-dev libgl-dev
  ninja-build cmake g++ ccache fonts-dejavu-core iproute2 util-linux clang libclang-rt-14-dev
  xvfb xauth libarchive-tools"
missing=""
for p in $packages; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
echo "installing:$missing"
if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends $missing
