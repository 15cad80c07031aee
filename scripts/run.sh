#!/usr/bin/env bash
# Installs the dependencies, builds the program and runs one command (default: -info).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake -S . -B build/run -G Ninja -DCMAKE_BUILD_TYPE=Release -DDM_BUILD_TESTS=OFF >/dev/null
cmake --build build/run -j "$(nproc)" --target Dunmarrow_Desktop

if [ $# -eq 0 ]; then
    set -- -info
fi
exec build/run/Source/Dunmarrow_Desktop "$@"
