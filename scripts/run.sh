#!/usr/bin/env bash
# Installs what is missing, builds the program (optimised, no tests) and runs
# it on the bundled Data/ folder. With a display it opens a window and runs
# until the window is closed; without one it runs headless for a few seconds.
# Extra arguments go to the program's command line ("-width 1280", ...).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BUILD_DIR:-$root/build/release}"
bash "$root/scripts/install-deps.sh"
# Compiler cache keys relative to the clone, so clones in other folders share it.
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DOSTRAVEL_TESTS=OFF -DOSTRAVEL_BENCH=OFF
cmake --build "$build" --target ostravel
# Resource names are relative to the folder that holds Data/.
cd "$root"
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  # Where the program writes "event.log": the XDG data home (an absolute
  # $XDG_DATA_HOME, else ~/.local/share), then studio and program folders.
  data_home="${XDG_DATA_HOME:-}"
  [[ "$data_home" == /* ]] || data_home="$HOME/.local/share"
  echo "No display: running headless for ${OSTRAVEL_HEADLESS_SECONDS:-5} seconds."
  echo "The log is $data_home/Brackwell Studio/Ostravel/event.log"
  export SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-offscreen}" SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
  status=0
  timeout --signal=TERM "${OSTRAVEL_HEADLESS_SECONDS:-5}" "$build/program/ostravel" -windowed "$@" || status=$?
  # The time limit ending the run is the expected way out.
  if [[ $status -eq 124 ]]; then status=0; fi
  exit $status
fi
exec "$build/program/ostravel" -windowed "$@"
