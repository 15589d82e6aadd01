#!/usr/bin/env bash
# Plays the game by hand, as a person would, in a real window on a virtual X
# display: starts it through scripts/run.sh with a fresh home folder, drives
# the mouse and keyboard with xdotool and saves a screenshot after each step
# under the output folder (first argument, default /tmp/ostravel-screens).
# Meant to be run by hand and the pictures looked at; not part of the tests.
#
# The path: a new profile, the first level played with towers from the deck,
# the zapper and Barney's cogs until it is won, its end screen, the menu with
# the next level open, Quit; then a second start that continues from the
# save into the next level, pauses it and quits. The log's error and warning
# lines are shown at the end.
#
# Needs: apt-get install -y xvfb xdotool imagemagick x11-utils
# Environment: DISPLAY_NUMBER (99), RENDERER ("" or OpenGL), KEEP_HOME=1 to
# reuse the home folder of the last run.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
out="${1:-/tmp/ostravel-screens}"
display=":${DISPLAY_NUMBER:-99}"
mkdir -p "$out"
home="$out/home"
[[ "${KEEP_HOME:-0}" == 1 ]] || rm -rf "$home"
mkdir -p "$home"
log="$home/.local/share/Brackwell Studio/Ostravel/event.log"

xvfb_pid=""
game_pid=""
cleanup() {
  [[ -n "$game_pid" ]] && kill "$game_pid" 2>/dev/null || true
  [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT

if ! xdpyinfo -display "$display" >/dev/null 2>&1; then
  Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >"$out/xvfb.log" 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 50); do xdpyinfo -display "$display" >/dev/null 2>&1 && break; sleep 0.1; done
fi
export DISPLAY="$display"

step=0
# shot NAME: the window as the player sees it.
shot() {
  step=$((step + 1))
  local file
  file="$(printf '%s/%02d_%s.png' "$out" "$step" "$1")"
  import -window "$window" "$file"
  echo "shot $file"
}
# click X Y: a left click at window coordinates.
click() {
  xdotool mousemove --window "$window" "$1" "$2"
  sleep 0.2
  xdotool click 1
  sleep "${3:-0.5}"
}
# hold X Y SECONDS: the left button held over a point (zapping).
hold() {
  xdotool mousemove --window "$window" "$1" "$2" mousedown 1
  sleep "$3"
  xdotool mouseup 1
}

start_game() {
  local extra=()
  [[ -n "${RENDERER:-}" ]] && extra=(-renderer "$RENDERER")
  HOME="$home" XDG_DATA_HOME="" SDL_AUDIODRIVER=dummy LIBGL_ALWAYS_SOFTWARE=1 \
    bash "$root/scripts/run.sh" "${extra[@]}" >>"$out/game.out" 2>&1 &
  game_pid=$!
  window="$(xdotool search --sync --onlyvisible --name Ostravel | head -n 1)"
  echo "window $window: $(xdotool getwindowgeometry "$window" | tr '\n' ' ')"
  sleep "${START_WAIT:-6}"
}

stop_game() {
  local i
  for i in $(seq 50); do kill -0 "$game_pid" 2>/dev/null || break; sleep 0.2; done
  if kill -0 "$game_pid" 2>/dev/null; then
    echo "the game did not end after Quit" >&2
    kill "$game_pid"
  fi
  wait "$game_pid" || echo "game ended with $?"
  game_pid=""
}

# log_has TEXT: the run's log holds the text.
log_has() { [[ -f "$log" ]] && grep -q -- "$1" "$log"; }

# Plays the level in front of the player until the log says it ended (or
# the time is up): towers from the first deck slots beside the road, the
# zapper held over the road where the aliens walk, the cogs Barney throws
# picked up. $1 names the shots; the in-play one is taken after a while.
play_level() {
  local name="$1" deadline=$((SECONDS + ${LEVEL_SECONDS:-240})) round=0
  # Tower spots on the grass beside the first level's road.
  local spots=("330 270" "560 250" "560 420" "250 110" "700 420" "400 420")
  # Between any two actions: once the level has ended its end screen is up,
  # and a click meant for the field would land on its buttons.
  ended() { log_has "$name: the pasture held" || log_has "$name: the herd is gone"; }
  while ((SECONDS < deadline)); do
    round=$((round + 1))
    # A tower whenever one is affordable: the slot, then its spot.
    local spot=${spots[$(((round - 1) % ${#spots[@]}))]}
    ended && return 0
    click 48 715 0.3
    click ${spot% *} ${spot#* } 0.3
    ended && return 0
    # Barney's cogs land beside him.
    click 100 590 0.2
    ended && return 0
    # Zap along the road where the aliens walk, then drop the zapper.
    click 800 717 0.2
    hold 430 190 1.5
    ended && return 0
    hold 250 190 1.5
    xdotool click 3
    sleep 0.3
    if ((round == 4)); then shot "${name}_in_play"; fi
  done
  echo "level $name did not end in time" >&2
  return 1
}

# Main menu buttons (window coordinates at the default 1024x768), 84 apart
# from y 228 down: without a profile Play, Profiles, Credits, Quit; with one
# Continue, Play, Profiles, Achievements, Credits, Quit.
menu_y() { echo $((228 + 84 * $1)); }
quit_y=$(menu_y 5)         # the menu with a profile chosen
# ---- first run: a new profile, the first level, back to the menu, quit ----
start_game
shot menu
click 512 "$(menu_y 0)" 1  # Play: no profile yet, so the profile screen
click 510 563 0.5          # the name box
xdotool type --delay 80 "Ada"
shot profile_name
click 800 563 1            # Create: on to the level choice, as Play asked
shot levels_first
click 208 200 5            # 1. The Homestead
shot level_start
play_level Homestead || true
sleep 2
shot end_screen
# The end screen's rows, under the result's lines: Next level (when won), Try
# again, Main menu.
if log_has "Homestead: the pasture held"; then click 512 562 2; else click 512 478 2; fi
shot menu_after_level
click 512 "$(menu_y 1)" 1  # Play: the next level is open now
shot levels_after_win
click 512 701 1            # Back
click 512 "$quit_y" 2      # Quit
stop_game

# ---- second run: the save is continued ----
start_game
shot menu_again
click 512 "$(menu_y 1)" 1  # Profiles: the saved one is listed
shot profiles_saved
click 512 170 1            # Ada
shot menu_continued
click 512 "$(menu_y 0)" 5  # Continue: the newest open level
shot continued_level
xdotool key Escape
sleep 1
shot pause
click 512 500 2            # Pause's Main menu
click 512 "$quit_y" 2      # Quit
stop_game

echo "log: $log"
# An error or a failed check in the log is a fault; warnings are worth a look.
if grep -n "\[Error\]\|\[Critical Error\]\|failed" "$log"; then
  echo "the log holds errors (above)" >&2
fi
if grep -n "\[Warning\]" "$log"; then
  echo "the log holds warnings (above)"
fi
