#!/usr/bin/env bash
# Builds one libFuzzer target of fuzz/ with clang and runs it on its seed corpus.
#   bash scripts/fuzz.sh TARGET [SECONDS [libFuzzer options...]]
# TARGET is jsonParseFuzzer, optionsReaderFuzzer, fixActionsReaderFuzzer, copyPlanReaderFuzzer,
# trimRequestsReaderFuzzer or projectPassFuzzer; SECONDS defaults to 600. The corpus grows in
# build/fuzz/corpus/TARGET and the inputs of findings are saved in build/fuzz/findings/TARGET/.
set -euo pipefail
cd "$(dirname "$0")/.."

target=${1:?"usage: bash scripts/fuzz.sh TARGET [SECONDS [libFuzzer options...]]"}
seconds=${2:-600}
shift $(($# < 2 ? $# : 2))

if ! command -v clang++ >/dev/null; then
    echo "The fuzz targets need clang: apt-get install clang" >&2
    exit 1
fi
if [ ! -f build/fuzz/build.ninja ]; then
    cmake -S . -B build/fuzz -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
        -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -g" -DDM_FUZZ=ON -DDM_BUILD_TESTS=OFF \
        -DDM_BUILD_BENCHMARKS=OFF >&2
fi
cmake --build build/fuzz -j "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" --target "$target" >&2

corpus=build/fuzz/corpus/$target
findings=build/fuzz/findings/$target
mkdir -p "$corpus" "$findings"
case $target in
projectPassFuzzer)
    seeds=(tests/data/small-real-project.prproj.xml)
    dictionary=fuzz/prproj.dict
    # Mutations keep the seed's whole length instead of starting from its first few bytes.
    set -- -len_control=0 "$@"
    ;;
jsonParseFuzzer)
    seeds=(fuzz/seeds/*/* tests/data/braw/*.braw tests/data/r3d/*.R3D)
    dictionary=fuzz/json.dict
    ;;
*)
    seeds=(fuzz/seeds/"$target"/*)
    dictionary=fuzz/json.dict
    ;;
esac
cp -n "${seeds[@]}" "$corpus"/

exec "build/fuzz/fuzz/$target" "$corpus" "-dict=$dictionary" "-max_total_time=$seconds" \
    "-artifact_prefix=$findings/" -print_final_stats=1 "$@"
