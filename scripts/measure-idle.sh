#!/usr/bin/env bash
# What the idle program costs: runs it headless on the bundled data with
# vertical sync, waits until it has started, then samples its processor time
# (every thread's) and resident memory once a second. Prints the share of one
# core and the memory's spread over the run, and ends the program with SIGTERM.
#
#   scripts/measure-idle.sh [-p PROGRAM] [-s SECONDS] [-- PROGRAM ARGUMENTS]
#
# PROGRAM defaults to build/release/program/ostravel; SECONDS to 60. For
# example, the OpenGL renderer:  scripts/measure-idle.sh -- -renderer OpenGL
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
program="$root/build/release/program/ostravel"
seconds=60
while [ $# -gt 0 ]; do
    case "$1" in
    -p) program=$2; shift 2 ;;
    -s) seconds=$2; shift 2 ;;
    --) shift; break ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
    esac
done
[ -x "$program" ] || { echo "no program at $program (build it first)" >&2; exit 2; }

home=$(mktemp -d)
log="$home/Brackwell Studio/Ostravel/event.log"
pid=
finish() {
    if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
        kill -TERM "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    fi
    rm -rf "$home"
}
trap finish EXIT

cd "$root"
XDG_DATA_HOME=$home SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen} SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy} \
    LIBGL_ALWAYS_SOFTWARE=${LIBGL_ALWAYS_SOFTWARE:-1} "$program" -windowed -vsync "$@" >"$home/output.txt" 2>&1 &
pid=$!

for _ in $(seq 600); do
    grep -qs "Application Started OK" "$log" && break
    kill -0 "$pid" 2>/dev/null || { echo "the program ended during start-up:" >&2; cat "$home/output.txt" >&2; exit 1; }
    sleep 0.1
done
grep -qs "Application Started OK" "$log" || { echo "no start within 60 s" >&2; exit 1; }
# What start-up leaves behind (loads, first frames) settles first.
sleep 2

ticks=$(getconf CLK_TCK)
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$pid/stat"; }
rss_kib() { awk '/^VmRSS:/ { print $2 }' "/proc/$pid/status"; }
now_ns() { date +%s%N; }

start_ticks=$(cpu_ticks)
start_ns=$(now_ns)
rss_first=$(rss_kib)
rss_min=$rss_first
rss_max=$rss_first
for _ in $(seq "$seconds"); do
    sleep 1
    kill -0 "$pid" 2>/dev/null || { echo "the program ended during the run" >&2; exit 1; }
    rss=$(rss_kib)
    [ "$rss" -lt "$rss_min" ] && rss_min=$rss
    [ "$rss" -gt "$rss_max" ] && rss_max=$rss
done
end_ticks=$(cpu_ticks)
end_ns=$(now_ns)
rss_last=$(rss_kib)

awk -v t="$((end_ticks - start_ticks))" -v hz="$ticks" -v ns="$((end_ns - start_ns))" \
    -v first="$rss_first" -v last="$rss_last" -v lo="$rss_min" -v hi="$rss_max" -v args="$*" 'BEGIN {
    wall = ns / 1e9
    printf "arguments: %s\n", (args == "" ? "(none)" : args)
    printf "processor: %.1f %% of one core over %.1f s (%.2f s of processor time)\n", 100 * t / hz / wall, wall, t / hz
    printf "resident: first %.1f MB, last %.1f MB, lowest %.1f MB, highest %.1f MB, spread %.1f MB\n",
        first / 1024, last / 1024, lo / 1024, hi / 1024, (hi - lo) / 1024
}'
