#!/usr/bin/env bash
# Listens to the real program play a song, as a user would hear it: starts a sound server of its
# own with a null sink, starts the program under Xvfb with that server, clicks a three-page song
# into it (chords and seventh chords, solo notes on every string at many frets, crotchets and
# quavers, rests, and a rest long enough for the player to close its stream), makes the tempo
# quicker with Faster, records the sink's monitor while PLAY plays the three pages once, presses
# STOP, ends the program with SIGTERM (it must exit 0), and has build/tools/listen/strumwell_listen
# check that every clip of the song is heard whole, in order, each where the one before puts it and
# at its pitch, and every rest is silent. Prints a line per clip and a summary; exits non-zero on a fault.
#     tools/listen-playback.sh [OUT_DIR]
#     STRUMWELL_SERVERS="pulseaudio pipewire" tools/listen-playback.sh
# STRUMWELL_SERVERS names the servers to listen on, in turn (default pipewire; as for
# tools/sound-benches.sh); each is started for the run in its temporary folder and stopped after it,
# never one the environment names. OUT_DIR keeps, per server, the recording (monitor.raw: 16-bit stereo 48 kHz), a
# screenshot of each page after placing and the listener's report; without it they go with the
# temporary folder. STRUMWELL_BIN names the program (default build/src/Strumwell); the listener and
# the clips are taken from the same build tree (STRUMWELL_LISTEN and STRUMWELL_DRIVE_C name others).
# STRUMWELL_LISTEN_FASTER: how many times Faster is clicked (default 9: 500 ms a beat, 250 ms a
# step, so the song plays for 24 s).
# The program says as it ends how often the server ran out of its sound, which happens where a busy
# machine runs its audio too late. A run whose faults are all of the kinds such gaps make (see
# faults_of), on at most two clips a gap the program counted, is not judged;
# STRUMWELL_LISTEN_ATTEMPTS (default 1) runs are made on a server until one can be judged, and if
# none can, that is a failure too. Later attempts are kept as SERVER-attemptN.
# Needs a build with the tests (the listener is built with them), xvfb, xdotool, pulseaudio-utils
# (parec) and the servers (tools/install-deps.sh test), and imagemagick for the screenshots.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# Paths given relative to where it was called from.
absolute() { [[ -z $1 || $1 == /* ]] && echo "$1" || echo "$PWD/$1"; }
out=$(absolute "${1:-}")
bin=$(absolute "${STRUMWELL_BIN:-$here/../build/src/Strumwell}")
[[ -z ${STRUMWELL_LISTEN:-} ]] || STRUMWELL_LISTEN=$(absolute "$STRUMWELL_LISTEN")
[[ -z ${STRUMWELL_DRIVE_C:-} ]] || STRUMWELL_DRIVE_C=$(absolute "$STRUMWELL_DRIVE_C")
cd "$here/.."
build=$(cd "$(dirname "$bin")/.." && pwd)
listener=${STRUMWELL_LISTEN:-$build/tools/listen/strumwell_listen}
drive_c=${STRUMWELL_DRIVE_C:-$build/drive_c}
clips="$drive_c/Program Files/Fretlane/Strumwell"
faster=${STRUMWELL_LISTEN_FASTER:-9}
[[ $faster =~ ^[0-9]+$ ]] || { echo "listen-playback: STRUMWELL_LISTEN_FASTER is a count" >&2; exit 2; }
attempts=${STRUMWELL_LISTEN_ATTEMPTS:-1}
[[ $attempts =~ ^[1-9][0-9]*$ ]] || { echo "listen-playback: STRUMWELL_LISTEN_ATTEMPTS is a count from 1" >&2; exit 2; }
[[ -x $bin ]] || { echo "listen-playback: no program at $bin" >&2; exit 2; }
[[ -x $listener ]] || { echo "listen-playback: no listener at $listener (build with STRUMWELL_BUILD_TESTS=ON)" >&2; exit 2; }
[[ -f $clips/rest.swf ]] || { echo "listen-playback: no clips in $clips (build strumwell_drive_c)" >&2; exit 2; }
for tool in Xvfb xdotool parec pactl ${out:+import}; do
    command -v "$tool" >/dev/null || { echo "listen-playback: $tool is missing" >&2; exit 2; }
done

beat_ms=$((1400 - 100 * faster))
((beat_ms >= 200)) || beat_ms=200
step_ms=$((beat_ms / 2))

# The song, a beat at a time (four beats a bar, four bars a page):
#   G  Am7  3/5    a crotchet: a chord, or a note (string/fret)
#   r              a crotchet rest placed with REST;  .  a beat left as the empty page has it (a rest)
#   Em+Am  2/1+r   a pair of quavers; r is a quaver rest
pages=(
    "G G C C  Am7 Am7 r D7  Em+Em Am+Am Em+Em D+D  E7 E7 C+r G"
    "1/0+1/3 2/1+2/3 3/2+3/0 4/2+4/0  5/3 6/3 6/0 5/0  1/5+1/7 1/8+1/10 1/12+2/12 r+2/5  3/9 4/11 . ."
    ". . . .  Bm Bm7 F F7  Dm7+6/1 A+A7 C7+5/2 Dm+r  G7 4/5+3/4 E+Em7 r"
)

# The clip an item sounds.
note_names=(C C# D D# E F F# G G# A A# B)
ordinals=(1st 2nd 3rd 4th 5th 6th)
open_notes=(4 11 7 2 9 4)  # E B G D A E
clip_of() {
    case $1 in
    r | .) echo rest.swf ;;
    */*)
        local string=${1%/*} fret=${1#*/}
        local name=${note_names[$(((open_notes[string - 1] + fret) % 12))]}
        ((fret == 12)) && name=Top$name
        echo "${ordinals[string - 1]}String$name.swf"
        ;;
    *) echo "$1.swf" ;;
    esac
}

# What the song should sound, step by step: each beat's first step loads a rest, then the cell's
# clip; a crotchet's second cell loads nothing, so its clip sounds on; rests in a row are one
# silence. Printed as the listener takes it: CLIP:STEPS.
expected_clips() {
    local list=() page beat last='' steps=0
    add() {  # CLIP STEPS
        if [[ $1 == rest.swf && $last == rest.swf ]]; then
            steps=$((steps + $2))
            return
        fi
        [[ -z $last ]] || list+=("$last:$steps")
        last=$1 steps=$2
    }
    for page in "${pages[@]}"; do
        for beat in $page; do
            if [[ $beat == *+* ]]; then
                add "$(clip_of "${beat%+*}")" 1
                add "$(clip_of "${beat#*+}")" 1
            else
                add "$(clip_of "$beat")" 2
            fi
        done
    done
    list+=("$last:$steps")
    echo "${list[@]}"
}

# shellcheck disable=SC1091
. "$here/window-clicks.sh"

# What an attempt started, ended by the exit trap of its subshell.
app='' xvfb='' recorder=''
# shellcheck disable=SC2317  # called by the exit trap
stop_started() {
    [[ -z $recorder ]] || kill "$recorder" 2>/dev/null || true
    if [[ -n $app ]]; then
        kill -TERM "$app" 2>/dev/null || true
        for _ in $(seq 50); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
        kill -KILL "$app" 2>/dev/null || true
    fi
    # Gone before the next attempt's display is taken.
    [[ -z $xvfb ]] || { kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null; } || true
}

# One listening run on the server whose environment is set.
listen_once() {
    local server=$1 work=$2 keep=$3
    # A display of its own: Xvfb takes the first free one and names it.
    Xvfb -displayfd 3 -screen 0 1024x700x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
    xvfb=$!
    for _ in $(seq 50); do [[ -s $work/display ]] && break; sleep 0.1; done
    [[ -s $work/display ]] || { echo "listen-playback: Xvfb did not start" >&2; return 1; }
    local display
    display=:$(cat "$work/display")
    export DISPLAY=$display
    for _ in $(seq 50); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done

    # A home of its own, so the file-type registration of the start stays out of the user's; the
    # sound server's environment as the sourced script set it.
    XDG_CONFIG_HOME=$work/home/config XDG_DATA_HOME=$work/home/data STRUMWELL_DRIVE_C=$drive_c \
        "$bin" >"$work/program.log" 2>&1 &
    app=$!
    local win
    win=$(shown_window)
    [[ -n $win ]] || { echo "listen-playback: the window did not show; the program said:" >&2; cat "$work/program.log" >&2; return 1; }
    sleep 0.5

    local origin_x origin_y
    window_origin "$win"
    # A screenshot of the window, where they are kept.
    shot() { [[ -z $keep ]] || import -window "$win" "$1"; }

    # What the window has picked, so that each pick clicks only what changes.
    local length=crotchet palette=chords sevenths=off
    set_length() {
        [[ $length == "$1" ]] && return
        "$1"
        length=$1
    }
    # Picks an item of the song's notation (see pages) in the current note length.
    pick() {
        case $1 in
        r) rest ;;
        */*)
            [[ $palette == solos ]] || { solos; palette=solos; }
            string "${1%/*}"
            fret "${1#*/}"
            ;;
        *)
            [[ $palette == chords ]] || { chords; palette=chords; }
            local base=${1%7} want=off
            [[ $1 == *7 ]] && want=on
            local column=0 row
            case $base in
            E) row=0 ;; A) row=1 ;; D) row=2 ;; G) row=3 ;; C) row=4 ;; F) row=5 ;;
            Em) column=1 row=0 ;; Am) column=1 row=1 ;; Dm) column=1 row=2 ;; Bm) column=1 row=3 ;;
            *) echo "listen-playback: no chord $1 in the palette" >&2; return 1 ;;
            esac
            chord_label "$column" "$row"
            # The toggle re-picks the selected chord with or without its seventh.
            [[ $sevenths == "$want" ]] || { seventh; sevenths=$want; }
            ;;
        esac
    }

    # Three pages, through the menu bar's "Number of pages" (its title is about 97 pixels from
    # the window's left edge) and its third item.
    xdotool mousemove $((origin_x + 97)) $((origin_y - 10)) click 1
    sleep 0.3
    xdotool key Down Down Down Return
    sleep 0.3
    local number=0 beat at
    for page_notes in "${pages[@]}"; do
        number=$((number + 1))
        ((number == 1)) || page_tab "$number"
        crotchet
        length=crotchet
        at=1
        for beat in $page_notes; do
            if [[ $beat == *+* ]]; then
                set_length quaver
                pick "${beat%+*}"
                cell "$at"
                pick "${beat#*+}"
                cell $((at + 1))
            elif [[ $beat != . ]]; then
                set_length crotchet
                pick "$beat"
                cell "$at"
            fi
            at=$((at + 2))
        done
        sleep 0.3
        shot "$work/page$number.png"
    done
    page_tab 1
    for _ in $(seq "$faster"); do faster; done
    # The last pick's clip sounds for 2 s: let it end before the recording starts.
    sleep 2.5

    # Both channels as the sink has them (a mono recording would be the server's downmix, at its
    # level); the listener judges the first. An idle null sink renders in blocks: wait for the
    # recording's first data before playing.
    parec --device=@DEFAULT_MONITOR@ --raw --format=s16le --rate=48000 --channels=2 --latency-msec="${STRUMWELL_LISTEN_LATENCY_MS:-10}" \
        >"$work/monitor.raw" 2>"$work/parec.log" &
    recorder=$!
    for _ in $(seq 500); do [[ -s $work/monitor.raw ]] && break; sleep 0.01; done
    [[ -s $work/monitor.raw ]] || { echo "listen-playback: the monitor records nothing" >&2; return 1; }
    sleep 0.3
    play
    # Three pages of 32 steps, and a beat into the next round before STOP.
    sleep "$(awk -v s="$step_ms" 'BEGIN { printf "%.2f", (96 + 3) * s / 1000 }')"
    stop
    sleep 0.5
    kill "$recorder" 2>/dev/null || true
    wait "$recorder" 2>/dev/null || true
    recorder=
    shot "$work/stopped.png"

    # The program ends on SIGTERM, as at a desktop's logout, with status 0.
    kill -TERM "$app" 2>/dev/null || true  # one that ended by itself is told below
    local status=0
    for _ in $(seq 100); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
    if kill -0 "$app" 2>/dev/null; then
        echo "listen-playback: the program did not end within 10 s of SIGTERM" >&2
        kill -KILL "$app" 2>/dev/null || true
        status=1
    fi
    local exit_code=0
    wait "$app" || exit_code=$?
    app=
    if ((exit_code != 0)); then
        echo "listen-playback: the program exited with $exit_code after SIGTERM (see $work/program.log)" >&2
        status=1
    else
        echo "the program exited with 0 after SIGTERM"
    fi

    local heard=0
    # shellcheck disable=SC2046
    "$listener" --step-ms "$step_ms" --channels 2 "$work/monitor.raw" "$clips" $(expected_clips) | tee "$work/report.txt" ||
        heard=1
    # The player says as it ends how often the server ran out of its sound (see SoundFlash's
    # destructor for the line): where the system ran it too late, a gap is the machine's. A run is
    # not judged where its faults are all of the kinds such a gap makes, on no more clips than two
    # a gap (the clip with the silence and the one where the stream catches up). The count is the
    # whole run's, the picks before PLAY too.
    local gaps faulted other
    gaps=$(sed -n -e "s/^Strumwell: the sound server ran out of the program's sound once .*/1/p" \
        -e "s/^Strumwell: the sound server ran out of the program's sound \([0-9]*\) times .*/\1/p" "$work/program.log")
    read -r faulted other < <(faults_of "$work/report.txt")
    if ((heard != 0)) && [[ -n $gaps ]] && ((status == 0 && faulted > 0 && other == 0 && faulted <= 2 * gaps)); then
        echo "listen-playback: not judged: the system ran the program's audio too late (gaps the program counted: $gaps)"
        status=$not_judged
    elif ((heard != 0)); then
        status=1
    fi
    if [[ -n $keep ]]; then
        mkdir -p "$keep"
        cp "$work"/*.png "$work/monitor.raw" "$work/report.txt" "$work/program.log" "$keep/"
        echo "recording, screenshots and report in $keep"
    fi
    return "$status"
}
not_judged=75

# Of the listener's report FILE: how many clips have faults, and how many faults are of other kinds
# than cycles the server played without the program's sound make: a gap in a clip (where it
# measures the gap or the shift after it, 25 ms at most; a clip that falls silent for good may be
# one the player silenced because its thread stood still for a quarter of a second, as it does
# rather than sound late), a clip cut at its start or cut short by at most 25 ms, or another sound
# on a clip's place where the stream caught up. A clip not heard at all, heard elsewhere, at
# another pitch or out of order is never a lost cycle's.
faults_of() {
    awk -F '  FAULT: ' '
        # The first "N ms" of a fault text: the length the listener measured.
        function ms(text) { return match(text, /[0-9.]+ ms/) ? substr(text, RSTART, RLENGTH - 3) + 0 : 0 }
        function lost_cycles(fault) {
            if (fault ~ /^gap at /) {
                sub(/^gap at [^:]*: /, "", fault)
                if (fault ~ /^(silence from there|the recording is another sound from there)/) return 1
                return ms(fault) <= 25
            }
            if (fault ~ /^(cut at its start: |cut short: )/) return ms(fault) <= 25
            return fault ~ /^missing: another sound on its place/
        }
        NF > 1 {
            clips++
            for (i = 2; i <= NF; i++) if (!lost_cycles($i)) other++
        }
        END { print clips + 0, other + 0 }' "$1"
}

status=0
for server in ${STRUMWELL_SERVERS:-pipewire}; do
    # Each server in a subshell of its own, run as a command of its own (not before ||, where bash
    # would keep errexit off all through it), and so is each attempt in it: a step that fails ends
    # the attempt, and what it started goes with it.
    set +e
    (
        set -e
        work=$(mktemp -d)
        # Set before the server starts, so that whatever of it started goes, however the run ends.
        # shellcheck disable=SC2317  # called by the exit trap
        cleanup_server() {
            if [[ $server == pipewire ]]; then
                tools/pipewire-null-sink.sh stop || true
            else
                tools/pulse-null-sink.sh stop || true
            fi
            rm -rf "$work"
        }
        trap 'stop_started; cleanup_server' EXIT
        trap 'exit 130' INT TERM HUP
        # Servers of the run's own, never one named by the caller's environment.
        unset PULSE_SERVER PIPEWIRE_REMOTE PIPEWIRE_RUNTIME_DIR
        export STRUMWELL_PIPEWIRE_DIR="$work/pipewire" STRUMWELL_PULSE_DIR="$work/pulse"
        export XDG_CACHE_HOME="$work/home/cache" XDG_STATE_HOME="$work/home/state"
        if [[ $server == pipewire ]]; then
            # shellcheck disable=SC1091
            source tools/pipewire-null-sink.sh || exit 1
        elif [[ $server == pulseaudio ]]; then
            # shellcheck disable=SC1091
            source tools/pulse-null-sink.sh || exit 1
        else
            echo "listen-playback: no server $server (pulseaudio, pipewire)" >&2
            exit 2
        fi
        echo "=== listening on $(pactl info | sed -n 's/^Server Name: //p'), sink $(pactl get-default-sink), $beat_ms ms a beat"
        for attempt in $(seq "$attempts"); do
            ((attempt == 1)) || echo "=== attempt $attempt of $attempts"
            mkdir "$work/attempt$attempt"
            keep=''
            [[ -z $out ]] || keep="$out/$server"
            [[ -z $keep ]] || ((attempt == 1)) || keep+="-attempt$attempt"
            set +e
            (
                set -e
                trap stop_started EXIT
                trap 'exit 130' INT TERM HUP
                listen_once "$server" "$work/attempt$attempt" "$keep"
            )
            result=$?
            set -e
            ((result == not_judged)) || exit "$result"
        done
        echo "listen-playback: every attempt on $server had gaps of the machine's; none could be judged" >&2
        exit 1
    )
    result=$?
    set -e
    ((result == 0)) || status=$result
    ((result != 130)) || exit 130  # interrupted: no next server
done
exit "$status"
