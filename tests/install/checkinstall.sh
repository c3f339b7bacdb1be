#!/bin/sh
# usage: checkinstall.sh CMAKE BUILD_DIR SCRATCH_DIR VERSION
# Installs the build into SCRATCH_DIR (as a package would, below the default
# prefix), checks the layout and runs the installed programs, which must say
# they are the full VERSION (project version and build label).
set -eu
cmake=$1 build=$2 scratch=$3 projectVersion=$4
rm -rf "$scratch"
trap 'rm -rf "$scratch"' EXIT

prefix=$(sed -n 's/^CMAKE_INSTALL_PREFIX:PATH=//p' "$build/CMakeCache.txt")
DESTDIR="$scratch" "$cmake" --install "$build" >/dev/null
root="$scratch$prefix"

fail() { echo "FAIL: $*" >&2; exit 1; }
for file in bin/morvikelund-client bin/morvikelund-demo-server translations/neutral.lang translations/en-us.lang; do
  [ -f "$root/$file" ] || fail "$file not installed below $prefix"
done
[ -x "$root/bin/morvikelund-client" ] || fail "the client is not executable"

# the installed client finds its libraries and needs no display to answer
version=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$root/bin/morvikelund-client" --version) || fail "--version exited $?"
[ "$version" = "morvikelund-client $projectVersion" ] || fail "--version printed: $version"
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$root/bin/morvikelund-client" --help | grep -q -- "--connect" || fail "--help"
"$root/bin/morvikelund-demo-server" --help | grep -q -- "--listen" || fail "demo server --help"
