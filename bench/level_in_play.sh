#!/usr/bin/env bash
# What a level in play costs: the real program in a window on a virtual X
# display (Xvfb with openbox), vertical sync at 60 Hz, brought into the first
# level through its menus with the mouse and keyboard (xdotool), two towers
# built; then a scripted minute of play (the pointer wandering over the field,
# Barney's cogs picked up now and then) while the program's processor time,
# every thread's, is sampled from /proc. The figure is the share of one core.
# With -z the minute is played with the zapper instead: taken from its button,
# its beam held down on the aliens' road, the pointer going to and fro along
# the stretch they walk, so the beam is drawn every frame and hits each alien
# that passes.
#
#   bench/level_in_play.sh [-p PROGRAM]... [-r RENDERER]... [-n RUNS] [-s SECONDS] [-z]
#
# PROGRAM defaults to build/release/program/ostravel; several -p run side by
# side, interleaved run by run, so a busy machine weighs on each alike.
# RENDERER is Direct3D9 (the software device) or OpenGL (Mesa; software
# rasterised under Xvfb); both by default. RUNS defaults to 5, SECONDS to 60.
# Prints one line per run (with the load average at its end) and min, median
# and max per program and renderer.
#
# A run counts only when the window shows the level in play, unpaused, with
# both towers standing, at the start and at the end of its minute (read from
# a few of its pixels); a run that fails is tried again, up to three times.
#
# Needs: apt-get install -y xvfb openbox xdotool x11-utils imagemagick
# Environment: LEVEL_IN_PLAY_DISPLAY (":97"), LEVEL_IN_PLAY_SHOTS=<folder> to
# save the window at the start and the end of each measured minute and the
# program's output.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
programs=()
renderers=()
runs=5
seconds=60
zapper=
while [ $# -gt 0 ]; do
    case "$1" in
    -p) programs+=("$(realpath "$2")"); shift 2 ;;
    -r) renderers+=("$2"); shift 2 ;;
    -n) runs=$2; shift 2 ;;
    -s) seconds=$2; shift 2 ;;
    -z) zapper=1; shift ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
    esac
done
[ ${#programs[@]} -gt 0 ] || programs=("$root/build/release/program/ostravel")
[ ${#renderers[@]} -gt 0 ] || renderers=(Direct3D9 OpenGL)
for program in "${programs[@]}"; do
    [ -x "$program" ] || { echo "no program at $program (build it first)" >&2; exit 2; }
done
for tool in Xvfb openbox xdotool xdpyinfo import convert; do
    command -v "$tool" >/dev/null || { echo "$tool is missing (apt-get install -y xvfb openbox xdotool x11-utils imagemagick)" >&2; exit 2; }
done

display=${LEVEL_IN_PLAY_DISPLAY:-:97}
work=$(mktemp -d)
xvfb_pid=
wm_pid=
game_pid=
# A program that hangs where it reads no quit request (a window the display
# never maps blocks its making) is killed once it had time to end.
stop_game() {
    if [ -n "$game_pid" ] && kill -0 "$game_pid" 2>/dev/null; then
        kill -TERM "$game_pid" 2>/dev/null || true
        local i
        for i in $(seq 50); do
            # Ended: gone, or a zombie still to be waited for.
            case $(awk '{ print $3 }' "/proc/$game_pid/stat" 2>/dev/null) in '' | Z) break ;; esac
            sleep 0.1
        done
        kill -KILL "$game_pid" 2>/dev/null || true
        wait "$game_pid" 2>/dev/null || true
    fi
    game_pid=
}
finish() {
    stop_game
    for pid in $wm_pid $xvfb_pid; do
        if kill -0 "$pid" 2>/dev/null; then
            kill -TERM "$pid" 2>/dev/null || true
            wait "$pid" 2>/dev/null || true
        fi
    done
    rm -rf "$work"
}
trap finish EXIT

if xdpyinfo -display "$display" >/dev/null 2>&1; then
    echo "display $display is taken: name a free one in LEVEL_IN_PLAY_DISPLAY" >&2
    exit 2
fi
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do xdpyinfo -display "$display" >/dev/null 2>&1 && break; sleep 0.1; done
export DISPLAY=$display
openbox >"$work/openbox.log" 2>&1 &
wm_pid=$!
sleep 1

ticks=$(getconf CLK_TCK)
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$game_pid/stat"; }

# wait_log TEXT SECONDS: the run's log holds the text within the time.
wait_log() {
    local i
    for i in $(seq $((${2} * 10))); do
        grep -qs -- "$1" "$log" && return 0
        kill -0 "$game_pid" 2>/dev/null || return 1
        sleep 0.1
    done
    return 1
}
click() {
    xdotool mousemove --window "$window" "$1" "$2"
    sleep 0.2
    xdotool click 1
    sleep "${3:-0.6}"
}
shot() {
    [ -n "${LEVEL_IN_PLAY_SHOTS:-}" ] || return 0
    mkdir -p "$LEVEL_IN_PLAY_SHOTS"
    import -window "$window" "$LEVEL_IN_PLAY_SHOTS/$1.png" 2>/dev/null || true
}
# The open grass the field shows in play (the pause darkens it) and the two
# tower spots, by the window's pixels.
grass=(700 160)
spots=("357 318" "588 318")
zapper_button=(800 718)
pixel() { # X Y: "r g b" of the window's last capture
    convert "$work/window.png" -format "%[pixel:p{$1,$2}]" info: 2>/dev/null | tr -c '0-9\n' ' '
}
capture() { import -window "$window" "$work/window.png" 2>/dev/null; }
is_grass() { # X Y
    local r g b
    read -r r g b <<<"$(pixel "$1" "$2")"
    [ -n "$b" ] && [ "$g" -gt 150 ] && [ "$g" -gt $((r + 50)) ]
}
# in_play: the level shows, unpaused, with both towers.
in_play() {
    # The pointer away from the spots read.
    xdotool mousemove --window "$window" 700 600
    sleep 0.2
    capture || return 1
    is_grass "${grass[@]}" || { echo "the field is not in play (paused or gone)" >&2; return 1; }
    local spot
    for spot in "${spots[@]}"; do
        if is_grass $spot; then
            echo "no tower at $spot" >&2
            return 1
        fi
    done
}

# data_root PROGRAM: the nearest folder above the program that holds Data/,
# so each program plays with its own tree's content.
data_root() {
    local folder
    folder=$(dirname "$1")
    while [ "$folder" != / ]; do
        [ -d "$folder/Data" ] && { echo "$folder"; return; }
        folder=$(dirname "$folder")
    done
    echo "$root"
}

# measure PROGRAM RENDERER TAG: one run; sets share to the share of one core.
measure() {
    local program=$1 renderer=$2 tag=$3
    local home="$work/home" data
    data=$(data_root "$program")
    rm -rf "$home"
    mkdir -p "$home"
    log="$home/.local/share/Brackwell Studio/Ostravel/event.log"
    (cd "$data" && HOME="$home" XDG_DATA_HOME="" SDL_AUDIODRIVER=dummy LIBGL_ALWAYS_SOFTWARE=1 \
        exec "$program" -windowed -vsync -renderer "$renderer" >"$work/game.out" 2>&1) &
    game_pid=$!
    wait_log "Application Started OK" 60 || { echo "no start:" >&2; cat "$work/game.out" >&2; return 1; }
    window=$(xdotool search --sync --onlyvisible --pid "$game_pid" --name Ostravel | head -n 1)
    # The game pauses when its window loses the focus.
    xdotool windowactivate --sync "$window" 2>/dev/null || true
    sleep 1
    # A new profile (the menu's Play asks for one), then the first level.
    click 512 228 1
    click 510 563 0.5
    xdotool type --delay 50 "Ada"
    click 800 563 1
    click 512 312 1
    click 208 200 1
    wait_log "Compiling Homestead" 30 || { echo "the level did not load" >&2; return 1; }
    sleep 2
    # Past the alien ship's scene, then the hint put away.
    xdotool key space
    sleep 1.5
    click 600 600 0.8
    # Two towers from the first deck slot beside the road, each followed by
    # a right click that drops whatever is still in hand.
    # The hint a first tower brings up takes the next click, so each tower
    # starts with a click on bare grass.
    # A tower that did not come (a click lost on a busy machine) is tried
    # again.
    local spot index attempt
    for index in 0 1; do
        spot=${spots[$index]}
        for attempt in 1 2 3; do
            click 600 600 0.8
            click 48 715 0.5
            click ${spot% *} ${spot#* } 0.5
            xdotool click 3
            sleep 1
            capture && ! is_grass $spot && break
        done
    done
    wait_log "the aliens are coming" 30 || true
    sleep 2
    shot "$tag-start"
    in_play || return 1

    # The scripted minute: the pointer on a round over the field, one point
    # every 100 ms, and a click where Barney's cogs land every ten seconds.
    # With the zapper: to and fro along the road's first stretch, where every
    # alien walks in, the button held all along.
    local points=("200 150" "300 180" "420 240" "520 330" "640 400" "740 470" "640 560" "500 600"
                  "360 560" "240 480" "160 380" "180 260")
    if [ -n "$zapper" ]; then
        points=("60 245" "100 245" "140 245" "180 245" "220 245" "260 245" "300 245" "340 245"
                "300 245" "260 245" "220 245" "180 245" "140 245" "100 245")
        click "${zapper_button[@]}" 0.8
        xdotool mousemove --window "$window" ${points[0]% *} ${points[0]#* } mousedown 1
    fi
    local start_ticks start_ns end_ticks end_ns step=0 deadline
    start_ticks=$(cpu_ticks)
    start_ns=$(date +%s%N)
    deadline=$((start_ns + seconds * 1000000000))
    while [ "$(date +%s%N)" -lt "$deadline" ]; do
        local p=${points[$((step % ${#points[@]}))]}
        xdotool mousemove --window "$window" ${p% *} ${p#* }
        step=$((step + 1))
        if [ -z "$zapper" ] && [ $((step % 100)) -eq 0 ]; then
            xdotool mousemove --window "$window" 100 640 click 1
        fi
        sleep 0.1
    done
    end_ticks=$(cpu_ticks)
    end_ns=$(date +%s%N)
    if [ -n "$zapper" ]; then
        xdotool mouseup 1
        # Put back, so the checks below see the field as it is.
        click "${zapper_button[@]}" 0.8
    fi
    shot "$tag-end"
    in_play || return 1
    stop_game
    [ -z "${LEVEL_IN_PLAY_SHOTS:-}" ] || cp "$work/game.out" "$LEVEL_IN_PLAY_SHOTS/$tag.out"
    share=$(awk -v t="$((end_ticks - start_ticks))" -v hz="$ticks" -v ns="$((end_ns - start_ns))" \
        'BEGIN { printf "%.1f\n", 100 * t / hz / (ns / 1e9) }')
}

results="$work/results"
: >"$results"
for run in $(seq "$runs"); do
    for index in "${!programs[@]}"; do
        program=${programs[$index]}
        for renderer in "${renderers[@]}"; do
            share=
            for attempt in 1 2 3; do
                measure "$program" "$renderer" "run$run-program$((index + 1))-$renderer" && break
                share=
                stop_game
                echo "run $run of $program with $renderer failed; trying again" >&2
            done
            [ -n "$share" ] || { echo "run $run of $program with $renderer failed three times" >&2; exit 1; }
            load=$(awk '{ print $1 }' /proc/loadavg)
            printf 'run %d  %-9s%s  %5s %% of one core  load %s  %s\n' "$run" "$renderer" "${zapper:+ zapper}" "$share" "$load" "$program"
            printf '%s\t%s\t%s\n' "$program" "$renderer" "$share" >>"$results"
        done
    done
done

echo "summary (share of one core over ${seconds} s${zapper:+ with the zapper}, $runs runs: min / median / max):"
for program in "${programs[@]}"; do
    for renderer in "${renderers[@]}"; do
        awk -F'\t' -v p="$program" -v r="$renderer" '$1 == p && $2 == r { print $3 }' "$results" | sort -g |
            awk -v p="$program" -v r="$renderer" '{ v[NR] = $1 } END {
                m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
                printf "  %-9s  %5.1f / %5.1f / %5.1f %%  %s\n", r, v[1], m, v[NR], p }'
    done
done
