#!/usr/bin/env bash
# Runs "-getProjectInfos" and "-replaceMediaAndFixPrproj" with two builds of the program on the real
# project of the tests and on the projects of generateBenchmarkProjects, and fails unless every output is
# byte-identical: progress lines, exit status, the three analysis results, and of the rewrite the
# corrected XML, the result file and the rewritten project.
# Usage: compareOutputs.sh BEFORE_EXE AFTER_EXE WORK   (WORK as written by generateBenchmarkProjects)
set -euo pipefail
before=$(realpath "$1")
after=$(realpath "$2")
work=$(realpath "$3")
repo=$(cd "$(dirname "$0")/.." && pwd)
out=$(mktemp -d "$work/compare.XXXXXX")
trap 'rm -rf "$out"' EXIT
cache="Library/Application Support/Tessivane/Dunmarrow/Cache"

# run NAME EXE ARGS...: runs EXE with its own HOME; keeps its standard output and exit status.
run() {
    local name=$1 exe=$2
    shift 2
    mkdir -p "$out/$name/home"
    local status=0
    HOME="$out/$name/home" "$exe" "$@" >"$out/$name/stdout" 2>"$out/$name/stderr" || status=$?
    echo "$status" >"$out/$name/status"
}

analyse() { # CASE PROJECT SIDE EXE
    local dir="$out/$1-$3"
    mkdir -p "$dir"
    printf '{"projectPath": "%s", "projectInfosResultPath": "%s", "binInfosResultPath": "%s", "sequenceTreeInfosResultPath": "%s", "onlyUsedElements": false, "fromSeqList": false, "seqList": [], "nestedSeqEntirelyUsed": false, "multicamEntirelyUsed": false, "getNestedSequencesInfos": true, "commandID": "compare", "fillPrProIDs": true}' \
        "$2" "$dir/infos.json" "$dir/bins.json" "$dir/tree.json" >"$dir/options.json"
    run "$1-$3" "$4" -getProjectInfos "$dir/options.json"
}

rewrite() { # CASE PROJECT ACTIONS SIDE EXE
    local dir="$out/$1-$4"
    mkdir -p "$dir"
    run "$1-$4" "$5" -replaceMediaAndFixPrproj "$2" "$dir/out.prproj" "$3" "$dir/result.json"
    cp "$dir/home/$cache/replaceMediaAndFixPrproj_xmlCorrected" "$dir/corrected.xml"
    rm -rf "$dir/home"
}

compare() { # CASE FILES...
    local case=$1 file
    shift
    for file in stdout status "$@"; do
        if ! cmp -s "$out/$case-before/$file" "$out/$case-after/$file"; then
            echo "DIFFERENT: $case $file"
            exit 1
        fi
    done
    echo "identical: $case ($*)"
    rm -rf "$out/$case-before" "$out/$case-after"
}

real="$repo/tests/data/small-real-project.prproj"
printf '{"media": [{"action": "replaceMediaPath", "projectItemID": "noProjectItem", "isFileProjectItem": false, "input_file": "/Users/sergioventurini/Downloads/1. TEASER.mp4", "output_file": "/Trimmed/1. TEASER.mp4"}]}' >"$out/real-actions.json"
for side in before after; do
    exe=$before
    [ "$side" = after ] && exe=$after
    analyse real "$real" "$side" "$exe"
done
compare real infos.json bins.json tree.json
for side in before after; do
    exe=$before
    [ "$side" = after ] && exe=$after
    rewrite real-rewrite "$real" "$out/real-actions.json" "$side" "$exe"
done
compare real-rewrite corrected.xml result.json out.prproj

for shape in dense realistic; do
    for side in before after; do
        exe=$before
        [ "$side" = after ] && exe=$after
        analyse "$shape" "$work/$shape/project.prproj" "$side" "$exe"
    done
    compare "$shape" infos.json bins.json tree.json
    for actions in actions actions-3000; do
        for side in before after; do
            exe=$before
            [ "$side" = after ] && exe=$after
            rewrite "$shape-$actions" "$work/$shape/project.prproj" "$work/$shape/$actions.json" "$side" "$exe"
        done
        compare "$shape-$actions" corrected.xml result.json out.prproj
    done
done
echo "all outputs identical"
