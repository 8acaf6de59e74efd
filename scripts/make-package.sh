#!/usr/bin/env bash
# Builds the Debian package of Corvane from this tree and prints the path of the .deb as its last
# line. The build folder is build-package unless given; further CMake options go to that build, so
# that the test command makes the package from the very build its tests ran on.
#
#   ./scripts/make-package.sh [BUILD_FOLDER [CMAKE_OPTION...]]
#   sudo apt-get install ./build-package/corvane_*_amd64.deb
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh >&2

build=${1:-build-package}
shift $(($# > 0 ? 1 : 0))
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
# Optimised with line tables, as Debian builds its packages; the package's copies are stripped.
# Debian's own hardening: stack protector, fortified calls, read-only relocations, bind now.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxx_flags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
ld_flags=$(dpkg-buildflags --get LDFLAGS)

{
  # The prefix the package installs to: the programs find the picture decoder there.
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCORVANE_BUILD_UI=ON \
    -DCMAKE_INSTALL_PREFIX=/usr \
    -DCORVANE_BUILD_TESTS=OFF "${launcher[@]}" \
    -DCMAKE_CXX_FLAGS="$cxx_flags" -DCMAKE_EXE_LINKER_FLAGS="$ld_flags" "$@"
  cmake --build "$build" -j "$(nproc)"
  rm -f "$build"/corvane_*.deb
  cpack -G DEB --config "$build/CPackConfig.cmake" -B "$build"
} >&2

debs=("$build"/corvane_*.deb)
[ -f "${debs[0]}" ] || { echo "make-package.sh: no package was made" >&2; exit 1; }
realpath "${debs[0]}"
