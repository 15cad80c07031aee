#!/usr/bin/env bash
# Installs the dependencies, then builds and runs every test twice: an optimised build,
# and one under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

run_suite() {
    local dir=$1
    shift
    cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
    cmake --build "$dir" -j "$jobs"
    xvfb-run -a ctest --test-dir "$dir" --output-on-failure -j "$jobs"
}

echo "== optimised build =="
run_suite build/release -DCMAKE_BUILD_TYPE=Release -DDM_BUILD_TESTS=ON
echo "== sanitized build =="
# Line tables are all the sanitizer reports need, and they build faster than full debug info. The timing
# programs mean nothing under the sanitizers.
run_suite build/asan -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DDM_SANITIZE=ON -DDM_BUILD_TESTS=ON \
    -DDM_BUILD_BENCHMARKS=OFF
