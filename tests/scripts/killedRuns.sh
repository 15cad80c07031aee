#!/usr/bin/env bash
# Kills a rewrite, an analysis, a copy, an FFmpeg trim run and a camera-RAW trim with SIGKILL at several
# moments, then runs the same command again. Each time the inputs stay byte-identical, a file under an
# output name is never partial (it is absent or complete; a trimmed clip never without its sidecar), and
# after the second run no temporary or parked file of the killed run remains. Camera-RAW trims ended by
# SIGTERM, SIGINT or SIGHUP while a sidecar is parked leave none even before a later run, and a camera-RAW
# trim whose standard output is closed mid-run ends normally, its sidecars back and nothing of it left.
# Usage: killedRuns.sh PROGRAM PROJECT BRAW_MODULE R3D_MODULE
set -euo pipefail
program=$1
project=$2
braw_module=$3
r3d_module=$4

work=$(mktemp -d "${TMPDIR:-/tmp}/killedRuns.XXXXXX")
trap 'rm -rf "$work"' EXIT
export HOME=$work/home
cache="$HOME/Library/Application Support/Tessivane/Dunmarrow/Cache"
mkdir -p "$HOME" "$work/in" "$work/out" "$work/ref"
# Moments of the kill, seen from outside: while the project is converted into the cache, at the first
# progress line, and while an output is written beside its target (or in a staging folder there).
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

# Every file named after the label $1 and the folder $2 is absent or the same as its namesake in $2 (the
# reference run's): a file under an output name is never partial.
check_complete() {
    local label=$1 ref=$2 file
    shift 2
    for file in "$@"; do
        if [ -e "$file" ] && ! cmp -s "$file" "$ref/${file##*/}"; then
            fail "$label: partial ${file##*/}"
        fi
    done
}

# Starts the program with the arguments after $2, its progress lines in $work/progress, and kills it once
# the test $1 says that the moment $2 has come (or once it has ended, when that never came).
kill_when() {
    local test=$1 moment=$2 pid
    shift 2
    : >"$work/progress"
    "$program" "$@" >"$work/progress" 2>/dev/null &
    pid=$!
    while ! "$test" "$moment" && kill -0 "$pid" 2>/dev/null; do
        :
    done
    kill -9 "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
}

# Every file under an output name is complete; the inputs are as they were.
check_outputs() {
    check_complete "$1" "$work/ref" "${outputs[@]/#/$work/out/}"
    diff -r "$work/in" "$work/pristine" >/dev/null || fail "$1: an input changed"
}

check_no_leftovers() {
    local found
    found=$(find "$cache" "$work/out" "$work/in" -name '.qvtmp-*' -o -name '.dmcopy-*' -o -name '.qvstage-*' \
        -o -name '.qvpublish-*' 2>&1 || true)
    [ -z "$found" ] || fail "$1: leftovers $found"
}

# True once the moment $1 has come.
reached() {
    case $1 in
    cache) compgen -G "$cache/.qvtmp-*" >/dev/null ;;
    progress) [ -s "$work/progress" ] ;;
    output) compgen -G "$work/out/.qvtmp-*" >/dev/null || compgen -G "$work/out/.dmcopy-*" >/dev/null ||
        compgen -G "$work/out/.qvstage-*" >/dev/null ;;
    esac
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
        kill_when reached "$delay" "${args[@]}"
        if [ -n "$(find "$cache" "$work/out" -name '.qvtmp-*' -o -name '.dmcopy-*' -o -name '.qvstage-*' 2>/dev/null)" ]; then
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

# -ffzintoTool on media made by ffmpeg: two frame trims, an info and a sample trim, the responses in a
# folder of their own. It is killed while its first trim scans the input, while a trim is written beside
# its output, once the first output is in place and while the last trims run.
media=$work/media
trims=$work/trims
answers=$work/answers
trim_outputs=("$trims/cut.mov" "$trims/cut2.mov" "$trims/tone.wav" "$answers/responses.json")

ffzintoTool_inputs() {
    mkdir -p "$media" "$trims" "$answers" "$work/trims_ref"
    ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc=size=640x360:rate=25 -f lavfi \
        -i sine=sample_rate=48000 -t 20 -c:v libx264 -g 12 -bf 0 -pix_fmt yuv420p -c:a aac "$media/clip.mov"
    ffmpeg -nostdin -loglevel error -y -f lavfi -i sine=sample_rate=48000:duration=10 -c:a pcm_s16le \
        "$media/tone.wav"
    local frame='"action": "trim", "TimeMode": "frame", "MainStreamIndex": 0'
    cat >"$media/requests.json" <<JSON
{"trims": [
 {$frame, "InputFile": "$media/clip.mov", "OutputFile": "$trims/cut.mov", "trim_in_v": 50, "trim_out_v": 400},
 {"action": "info", "InputFile": "$media/clip.mov"},
 {$frame, "InputFile": "$media/clip.mov", "OutputFile": "$trims/cut2.mov", "trim_in_v": 100, "trim_out_v": 450},
 {"action": "trim", "TimeMode": "sample", "MainStreamIndex": 0, "InputFile": "$media/tone.wav",
  "OutputFile": "$trims/tone.wav", "StartTime": 1, "EndTime": 9}]}
JSON
    cp -r "$media" "$work/media_pristine"
}

# Every file under an output name is complete; the media are as they were.
ffzintoTool_check() {
    check_complete "-ffzintoTool $1" "$work/trims_ref" "${trim_outputs[@]}"
    diff -r "$media" "$work/media_pristine" >/dev/null || fail "-ffzintoTool $1: a medium changed"
}

# True once the moment $1 of the run has come.
ffzintoTool_reached() {
    case $1 in
    scan) [ -s "$work/progress" ] ;;
    trim) compgen -G "$trims/.fftrim-*" >/dev/null ;;
    published) [ "$trims/cut.mov" -nt "$work/started" ] ;;
    last) [ "$trims/cut2.mov" -nt "$work/started" ] ;;
    esac
}

ffzintoTool_runs() {
    ffzintoTool_inputs
    local args=(-ffzintoTool "$media/requests.json" "$answers/responses.json")
    "$program" "${args[@]}" >/dev/null 2>&1 || fail "-ffzintoTool: reference run"
    mv "${trim_outputs[@]}" "$work/trims_ref/"

    local moment earlier file rounds=0 killed=0
    for moment in scan trim published last; do
        # Once without earlier outputs, once over them.
        for earlier in absent present; do
            rounds=$((rounds + 1))
            [ "$earlier" = present ] || rm -f "${trim_outputs[@]}"
            touch "$work/started"
            kill_when ffzintoTool_reached "$moment" "${args[@]}"
            [ -z "$(find "$trims" "$answers" -name '.fftrim-*')" ] || killed=$((killed + 1))
            ffzintoTool_check "killed at $moment"
            "$program" "${args[@]}" >/dev/null 2>&1 || fail "-ffzintoTool at $moment: second run"
            ffzintoTool_check "at $moment: second run"
            for file in "${trim_outputs[@]}"; do
                [ -e "$file" ] || fail "-ffzintoTool at $moment: second run wrote no ${file##*/}"
            done
            [ -z "$(find "$trims" "$answers" "$media" -name '.fftrim-*')" ] ||
                fail "-ffzintoTool at $moment: leftovers after the second run"
        done
    done
    echo "killed -ffzintoTool runs: $rounds, of which $killed left temporary files for the next run to remove"
}
ffzintoTool_runs

# Trims of a BRAW clip with its sidecar and an R3D clip with its RMD through the stand-in SDK modules,
# slowed down so that each moment comes while the run trims.
data=$(dirname "$project")
processUtils=$work/extensions/com.tessivane.dunmarrowpanel/ProcessUtils
mkdir -p "$processUtils/BlackmagicRawAPI.framework/Versions/A" "$work/clips" "$work/trimmed" "$work/trimref"
cp "$braw_module" "$processUtils/BlackmagicRawAPI.framework/Versions/A/BlackmagicRawAPI"
cp "$r3d_module" "$processUtils/REDR3D.dylib"
export DUNMARROW_CEP_EXTENSIONS=$work/extensions
sed '0,/{/s//{"trimStepMs": 40,/' "$data/braw/good_clip.braw" >"$work/clips/clip.braw"
printf 'TC 01:00:00:00\n' >"$work/clips/clip.sidecar"
sed '0,/{/s//{"trimFrameMs": 15,/' "$data/r3d/A001_C001_0101XY_001.R3D" >"$work/clips/A001_C001_0101XY_001.R3D"
printf '<rmd/>\n' >"$work/clips/A001_C001_0101XY.RMD"
cat >"$work/trims.json" <<JSON
[{"input_file": "$work/clips/clip.braw", "output_file": "$work/trimmed/t.braw", "start_time_frame": 10,
  "end_time_frame": 20},
 {"input_file": "$work/clips/A001_C001_0101XY_001.R3D", "output_file": "$work/trimmed/x.R3D",
  "start_time_frame": 10, "end_time_frame": 20}]
JSON
cp -r "$work/clips" "$work/clips.pristine"
trim_args=(-tessivane_trim "$work/trims.json" "$work/trimmed/result.json")
# Each trimmed clip with its sidecar.
trimmed=(t.braw t.sidecar A001_C001_0101XY_001.R3D A001_C001_0101XY.RMD)

"$program" "${trim_args[@]}" >/dev/null || fail "trim: reference run"
for name in "${trimmed[@]}"; do
    mv "$work/trimmed/$name" "$work/trimref/$name"
done

# Under an output name: nothing, or the complete clip and its sidecar together; the clips unchanged and
# each sidecar in place or parked.
check_trimmed() {
    local clip sidecar name
    check_complete "$1" "$work/trimref" "${trimmed[@]/#/$work/trimmed/}"
    while read -r clip sidecar; do
        if [ -e "$work/trimmed/$clip" ] && [ ! -e "$work/trimmed/$sidecar" ]; then
            fail "$1: $clip without $sidecar"
        fi
    done <<PAIRS
t.braw t.sidecar
A001_C001_0101XY_001.R3D A001_C001_0101XY.RMD
PAIRS
    for name in clip.braw A001_C001_0101XY_001.R3D; do
        cmp -s "$work/clips/$name" "$work/clips.pristine/$name" || fail "$1: $name changed"
    done
}

# True once the trim moment $1 has come.
trim_reached() {
    case $1 in
    parked) compgen -G "$work/clips/.dmpark-*" >/dev/null ;;
    progress) [ -s "$work/progress" ] ;;
    staged) compgen -G "$work/trimmed/.q*" >/dev/null ;;
    published) [ -e "$work/trimmed/t.braw" ] || [ -e "$work/trimmed/A001_C001_0101XY_001.R3D" ] ;;
    esac
}

for moment in parked progress staged published; do
    round=$((round + 1))
    if [ $((round % 2)) -eq 0 ]; then
        rm -f "${trimmed[@]/#/$work/trimmed/}"
    fi
    kill_when trim_reached "$moment" "${trim_args[@]}"
    if [ -n "$(find "$work/clips" "$work/trimmed" -name '.*' 2>/dev/null)" ]; then
        interrupted=$((interrupted + 1))
    fi
    check_trimmed "trim killed at $moment"
    "$program" "${trim_args[@]}" >/dev/null || fail "trim at $moment: second run"
    check_trimmed "trim at $moment: second run"
    diff -r "$work/clips" "$work/clips.pristine" >/dev/null || fail "trim at $moment: the clips or sidecars changed"
    for name in "${trimmed[@]}" result.json; do
        [ -e "$work/trimmed/$name" ] || fail "trim at $moment: second run wrote no $name"
    done
    found=$(find "$work/clips" "$work/trimmed" -name '.*' 2>&1 || true)
    [ -z "$found" ] || fail "trim at $moment: leftovers $found"
done

# SIGTERM, SIGINT and SIGHUP while the BRAW sidecar or the RMD is parked: the run ends by that signal with
# the clips and sidecars as they were and nothing of it left beside them or the outputs, before any later
# run. A shell has its background commands ignore SIGINT: env gives the run its default action back.
signal_rounds=0
for signal in TERM INT HUP; do
    for parked in '*clip.sidecar' '*.RMD'; do
        signal_rounds=$((signal_rounds + 1))
        rm -f "${trimmed[@]/#/$work/trimmed/}"
        env --default-signal=INT "$program" "${trim_args[@]}" >/dev/null 2>&1 &
        pid=$!
        while ! compgen -G "$work/clips/.dmpark-$parked" >/dev/null && kill -0 "$pid" 2>/dev/null; do
            :
        done
        kill -s "$signal" "$pid" 2>/dev/null || true
        status=0
        wait "$pid" 2>/dev/null || status=$?
        label="trim ended by SIG$signal with $parked parked"
        [ "$status" -eq $((128 + $(kill -l "$signal"))) ] || fail "$label: exit status $status"
        check_trimmed "$label"
        diff -r "$work/clips" "$work/clips.pristine" >/dev/null || fail "$label: the clips or sidecars are not back"
        found=$(find "$work/clips" "$work/trimmed" -name '.*' 2>&1 || true)
        [ -z "$found" ] || fail "$label: leftovers $found"
    done
done

# The panel that reads the progress lines goes away mid-run: standard output is closed after the first
# line. The run goes on without its lines and ends as an undisturbed one, with the trimmed clips and their
# sidecars in place, the clips and sidecars as they were and nothing of it left. A shell that was started
# ignoring SIGPIPE would hand that on: env gives the run its default action back.
rm -f "${trimmed[@]/#/$work/trimmed/}" "$work/trimmed/result.json"
{
    status=0
    env --default-signal=PIPE "$program" "${trim_args[@]}" 2>/dev/null || status=$?
    echo "$status" >"$work/status"
} | head -n 1 >/dev/null
label="trim whose standard output was closed after the first line"
[ "$(cat "$work/status")" -eq 0 ] || fail "$label: exit status $(cat "$work/status")"
check_trimmed "$label"
diff -r "$work/clips" "$work/clips.pristine" >/dev/null || fail "$label: the clips or sidecars are not back"
for name in "${trimmed[@]}" result.json; do
    [ -e "$work/trimmed/$name" ] || fail "$label: wrote no $name"
done
! grep -q '"success": false' "$work/trimmed/result.json" 2>/dev/null || fail "$label: an action failed"
found=$(find "$work/clips" "$work/trimmed" -name '.*' 2>&1 || true)
[ -z "$found" ] || fail "$label: leftovers $found"

[ "$failures" -eq 0 ] || exit 1
echo "killed runs: $round, of which $interrupted left temporary files for the next run to remove"
echo "camera trims ended by a signal while a sidecar was parked: $signal_rounds"
