#!/usr/bin/env bash
# Installs the dependencies, builds the program and runs one command (default: -info).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DDM_BUILD_TESTS=OFF >/dev/null
cmake --build build/release -j "$(nproc)" --target Dunmarrow_Desktop

if [ $# -eq 0 ]; then
    set -- -info
fi
exec build/release/Source/Dunmarrow_Desktop "$@"
