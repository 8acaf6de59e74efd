#!/usr/bin/env bash
# Builds the Debian package of Corvane from this tree, in a Release build of its own
# (build-package, kept for the next run), and prints the path of the .deb as its last line.
#
#   ./scripts/make-package.sh
#   sudo apt-get install ./build-package/corvane_*_amd64.deb
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh >&2

build=build-package
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
# Debian's own hardening: stack protector, fortified calls, read-only relocations, bind now.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxx_flags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
ld_flags=$(dpkg-buildflags --get LDFLAGS)

{
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DCORVANE_BUILD_UI=ON \
    -DCORVANE_BUILD_TESTS=OFF "${launcher[@]}" \
    -DCMAKE_CXX_FLAGS="$cxx_flags" -DCMAKE_EXE_LINKER_FLAGS="$ld_flags"
  cmake --build "$build" -j "$(nproc)"
  rm -f "$build"/corvane_*.deb
  cpack -G DEB --config "$build/CPackConfig.cmake" -B "$build"
} >&2

debs=("$build"/corvane_*.deb)
[ -f "${debs[0]}" ] || { echo "make-package.sh: no package was made" >&2; exit 1; }
realpath "${debs[0]}"
