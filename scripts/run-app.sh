#!/usr/bin/env bash
# Builds Corvane and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCORVANE_BUILD_UI=ON
cmake --build build -j "$(nproc)"
if [ -x build/ui/corvane ]; then
  exec build/ui/corvane "$@"
fi
exec build/corvane-scan --help
