#!/usr/bin/env bash
# Builds everything and runs every check: the format, the normal build with warnings as errors and
# all its tests, clang-tidy, the engine tests again with AddressSanitizer and
# UndefinedBehaviorSanitizer, once more with ThreadSanitizer, the Debian package (made, checked,
# installed and removed), and the Windows build (engine, its tests and corvane-scan.exe) with its
# tests under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh

jobs=$(nproc)
sources() { git ls-files "$@" 2>/dev/null || find "$@" -type f; }

echo "== format (at ${SECONDS} s)"
sources '*.h' '*.cpp' | xargs clang-format --dry-run --Werror

echo "== build and test (at ${SECONDS} s)"
# The Debian package is made from this build, so that it holds the program the tests ran. Only
# the engine's test program is compiled in batches (a unity build): the programs themselves are
# compiled file by file, as developers build them.
deb=$(./scripts/make-package.sh build -DCORVANE_BUILD_TESTS=ON -DCORVANE_WERROR=ON \
  -DCORVANE_BUILD_TIMING_TOOLS=ON -DCORVANE_UNITY_TESTS=ON | tail -n 1)
ctest --test-dir build --output-on-failure -j "$jobs"

echo "== clang-tidy (at ${SECONDS} s)"
# The Windows layer is not in the Linux build's compile commands; the cross build checks it.
sources 'engine/*.cpp' 'cli/*.cpp' 'ui/*.cpp' ':!engine/platform/windows' ':!cli/windows' |
  xargs -P "$jobs" -n 4 clang-tidy -p build --quiet 2> >(grep -v 'warnings generated' >&2)

echo "== AddressSanitizer and UndefinedBehaviorSanitizer (at ${SECONDS} s)"
# The checked builds compile their files in batches (a unity build): each batch compiles the code
# its files share once, which halves their build.
cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DCORVANE_SANITIZE=ON -DCORVANE_BUILD_UI=OFF \
  -DCORVANE_WERROR=ON -DCMAKE_UNITY_BUILD=ON
cmake --build build-sanitize -j "$jobs"
ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS=suppressions=$PWD/tests/lsan_suppressions.txt \
  UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-sanitize --output-on-failure -j "$jobs" -L "engine|cli"

echo "== ThreadSanitizer (at ${SECONDS} s)"
# Lightly optimised with line tables only: enough for its reports, and much quicker to build.
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCORVANE_THREAD_SANITIZE=ON \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" -DCORVANE_BUILD_UI=OFF -DCORVANE_WERROR=ON \
  -DCMAKE_UNITY_BUILD=ON
cmake --build build-tsan -j "$jobs"
# The decoding tests run libvips' own worker threads, built without the thread checker: it
# reports their every write.
TSAN_OPTIONS=halt_on_error=1 ctest --test-dir build-tsan --output-on-failure -j "$jobs" -L "engine|cli" \
  -E "HelperDecoderTest|InProcessDecodeTest|CorvaneScanPictures"

echo "== Debian package (at ${SECONDS} s)"
tests/package/check_package.sh "$deb" build/tests/ui/x11_window_probe

echo "== Windows build under Wine (at ${SECONDS} s)"
# Lightly optimised, as the thread checks are: the tests want the code as it runs, not its speed.
# Its files are compiled in batches too.
windows_build() {
  cmake -S . -B "$1" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O1 -DNDEBUG" -DCORVANE_WERROR=ON "${@:2}"
}
windows_build build-win -DCMAKE_UNITY_BUILD=ON
cmake --build build-win -j "$jobs"
# clang-tidy of the Windows layer through the cross build's compile commands, those of the build
# configured without batches, which name each file; clang is told where the cross compiler keeps
# its C++ headers.
windows_build build-win-tidy >/dev/null
mingw_headers=$(echo | x86_64-w64-mingw32-g++-posix -xc++ -E -v - 2>&1 |
  sed -n '/search starts here/,/End of search/p' | grep '^ /.*/c++' | sed 's/^ /--extra-arg=-isystem/')
sources 'engine/platform/windows/*.cpp' 'cli/windows/*.cpp' \
  ':!engine/platform/windows/xxhash_implementation.cpp' |
  xargs -P "$jobs" -n 4 clang-tidy -p build-win-tidy --quiet $mingw_headers \
    2> >(grep -v 'warnings generated' >&2)
# A fresh Wine prefix of its own, without a display; its wineserver goes with it.
wine_prefix=$(mktemp -d)
stop_wine() {
  WINEPREFIX="$wine_prefix" /usr/lib/wine/wineserver -k 2>/dev/null || true
  rm -rf "$wine_prefix"
}
trap stop_wine EXIT
(
  # Wine's desktop files and its trash go to the prefix too, not to the user's own data folder.
  export WINEPREFIX="$wine_prefix" WINEDEBUG=-all XDG_DATA_HOME="$wine_prefix/data"
  mkdir -p "$XDG_DATA_HOME"
  unset DISPLAY WAYLAND_DISPLAY
  /usr/lib/wine/wine64 wineboot --init >/dev/null 2>&1
  ctest --test-dir build-win --output-on-failure -j "$jobs"
)
echo "== all passed in ${SECONDS} s"
