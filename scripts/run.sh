#!/usr/bin/env bash
# Installs the dependencies, builds the program and runs one command line. Without arguments it analyses
# the bundled sample project with -getProjectInfos and prints the three result files' paths, then the
# first result (media, project items and the stretches of each medium in use).
# Standard output carries only the program's output; installing and building report on standard error.
set -euo pipefail
cd "$(dirname "$0")/.."

build=build/run
program=$build/Source/Dunmarrow_Desktop

bash scripts/install-deps.sh >&2
# Configured once; later builds re-run CMake only when a CMake file changed.
if [ ! -f "$build/build.ninja" ]; then
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DDM_BUILD_TESTS=OFF \
        -DDM_BUILD_BENCHMARKS=OFF >&2
fi
# The windowing commands run in the second program, beside the first.
cmake --build "$build" --target Dunmarrow_Desktop Dunmarrow_Desktop_GUI >&2

if [ $# -gt 0 ]; then
    exec "$program" "$@"
fi

# A JSON string holding $1.
json_string() {
    local text=${1//\\/\\\\}
    printf '"%s"' "${text//\"/\\\"}"
}

results=$(mktemp -d "${TMPDIR:-/tmp}/dunmarrow-run.XXXXXX")
project=$PWD/tests/data/small-real-project.prproj
infos=$results/projectInfos.json
bins=$results/binInfos.json
tree=$results/sequenceTree.json
cat >"$results/options.json" <<EOF
{"projectPath": $(json_string "$project"), "projectInfosResultPath": $(json_string "$infos"),
 "binInfosResultPath": $(json_string "$bins"), "sequenceTreeInfosResultPath": $(json_string "$tree"),
 "onlyUsedElements": false, "fromSeqList": false, "seqList": [], "nestedSeqEntirelyUsed": false,
 "multicamEntirelyUsed": false, "getNestedSequencesInfos": true, "commandID": "run", "fillPrProIDs": false}
EOF

echo "-getProjectInfos $results/options.json" >&2
# The progress lines go with the build output; the results follow.
status=0
"$program" -getProjectInfos "$results/options.json" >&2 || status=$?
if [ "$status" -ne 0 ]; then
    exit "$status"
fi
printf '%s\n' "$infos" "$bins" "$tree"
cat "$infos"
