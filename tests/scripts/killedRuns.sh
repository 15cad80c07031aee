#!/usr/bin/env bash
# Kills a rewrite, an analysis and a copy with SIGKILL at several moments, then runs the same command
# again. Each time the inputs stay byte-identical, a file under an output name is never partial (it
# is absent or complete), and after the second run no temporary file of the killed run remains.
# Usage: killedRuns.sh PROGRAM PROJECT
set -euo pipefail
program=$1
project=$2

work=$(mktemp -d "${TMPDIR:-/tmp}/killedRuns.XXXXXX")
trap 'rm -rf "$work"' EXIT
export HOME=$work/home
cache="$HOME/Library/Application Support/Tessivane/Dunmarrow/Cache"
mkdir -p "$HOME" "$work/in" "$work/out" "$work/ref"
# Moments of the kill, seen from outside: while the project is converted into the cache, at the first
# progress line, and while an output is written beside its target.
moments=(cache progress output)
failures=0

fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# Inputs: the real project, fix actions, analysis options and a copy plan over generated media.
cp "$project" "$work/in/project.prproj"
echo '{"k": [{"action": "removeMediaHistory"}]}' >"$work/in/actions.json"
cat >"$work/in/options.json" <<JSON
{"projectPath": "$work/in/project.prproj", "projectInfosResultPath": "$work/out/infos.json",
 "binInfosResultPath": "$work/out/bins.json", "sequenceTreeInfosResultPath": "$work/out/tree.json",
 "onlyUsedElements": false, "fromSeqList": false, "seqList": [], "nestedSeqEntirelyUsed": false,
 "multicamEntirelyUsed": false, "getNestedSequencesInfos": true, "commandID": "killed", "fillPrProIDs": false}
JSON
plan="{"
for i in 0 1 2; do
    truncate -s $((24 + i * 8))M "$work/in/clip$i.mov"
    printf 'clip %d' "$i" >>"$work/in/clip$i.mov"
    [ "$i" -gt 0 ] && plan+=","
    plan+="\"c$i\": {\"internalActions\": [{\"input_file\": \"$work/in/clip$i.mov\", \"mediaStructureObject\": "
    plan+="{\"outFilepath\": \"$work/out/clip$i.mov\"}, \"dependencies\": []}]}"
done
echo "$plan}" >"$work/in/plan.json"
cp -r "$work/in" "$work/pristine"

# Sets args to the command line of $1 and produced to the names of its outputs.
select_command() {
    case $1 in
    rewrite)
        args=(-replaceMediaAndFixPrproj "$work/in/project.prproj" "$work/out/project.prproj"
            "$work/in/actions.json" "$work/out/result.json")
        produced=(project.prproj result.json)
        ;;
    analysis)
        args=(-getProjectInfos "$work/in/options.json")
        produced=(infos.json bins.json tree.json)
        ;;
    copy)
        args=(-copyFiles "$work/in/plan.json" "$work/out/copy.json")
        produced=(copy.json clip0.mov clip1.mov clip2.mov)
        ;;
    esac
}
outputs=(project.prproj result.json infos.json bins.json tree.json copy.json clip0.mov clip1.mov clip2.mov)

# Undisturbed runs give the complete outputs.
for command in rewrite analysis copy; do
    select_command "$command"
    "$program" "${args[@]}" >/dev/null || fail "$command: reference run"
done
for name in "${outputs[@]}"; do
    mv "$work/out/$name" "$work/ref/$name"
done

# Every file under an output name is complete; the inputs are as they were.
check_outputs() {
    for name in "${outputs[@]}"; do
        if [ -e "$work/out/$name" ] && ! cmp -s "$work/out/$name" "$work/ref/$name"; then
            fail "$1: partial $name"
        fi
    done
    diff -r "$work/in" "$work/pristine" >/dev/null || fail "$1: an input changed"
}

check_no_leftovers() {
    local found
    found=$(find "$cache" "$work/out" "$work/in" -name '.qvtmp-*' -o -name '.dmcopy-*' 2>&1 || true)
    [ -z "$found" ] || fail "$1: leftovers $found"
}

# True once the moment $1 has come.
reached() {
    case $1 in
    cache) compgen -G "$cache/.qvtmp-*" >/dev/null ;;
    progress) [ -s "$work/progress" ] ;;
    output) compgen -G "$work/out/.qvtmp-*" >/dev/null || compgen -G "$work/out/.dmcopy-*" >/dev/null ;;
    esac
}

# Starts the command and kills it at the moment $1 (or once it has ended, when that never came).
kill_at() {
    "$program" "${args[@]}" >"$work/progress" 2>/dev/null &
    local pid=$!
    while ! reached "$1" && kill -0 "$pid" 2>/dev/null; do
        :
    done
    kill -9 "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
}

round=0
interrupted=0
for delay in "${moments[@]}"; do
    for command in rewrite analysis copy; do
        select_command "$command"
        round=$((round + 1))
        # Every other round starts without earlier outputs.
        if [ $((round % 2)) -eq 0 ]; then
            rm -f "${outputs[@]/#/$work/out/}"
        fi
        kill_at "$delay"
        if [ -n "$(find "$cache" "$work/out" -name '.qvtmp-*' -o -name '.dmcopy-*' 2>/dev/null)" ]; then
            interrupted=$((interrupted + 1))
        fi
        check_outputs "$command killed at $delay"
        "$program" "${args[@]}" >/dev/null || fail "$command at $delay: second run"
        check_outputs "$command at $delay: second run"
        for name in "${produced[@]}"; do
            [ -e "$work/out/$name" ] || fail "$command at $delay: second run wrote no $name"
        done
        check_no_leftovers "$command at $delay: second run"
    done
done

[ "$failures" -eq 0 ] || exit 1
echo "killed runs: $round, of which $interrupted left temporary files for the next run to remove"
