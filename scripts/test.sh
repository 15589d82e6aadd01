#!/usr/bin/env bash
# Installs what is missing, builds the checked configuration (AddressSanitizer
# and UndefinedBehaviorSanitizer, -O1 -g) and runs every test.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BUILD_DIR:-$root/build/checked}"
bash "$root/scripts/install-deps.sh"
# Compiler cache keys relative to the clone, so clones in other folders share it.
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1
# CI reads sanitizer reports, never a debugger: line tables (-g1) name every
# frame's file and line at about a fifth less compile time than full debug
# information. Elsewhere the build keeps -g for the debugger.
if [ -n "${CI:-}" ]; then debug_info=-g1; else debug_info=-g; fi
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 $debug_info" -DOSTRAVEL_SANITIZE=ON \
  -DOSTRAVEL_CHECK_ALL_CONTENT=ON
cmake --build "$build"
# Headless everywhere: the tests never need a display or a sound card.
export SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-offscreen}" SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
export LIBGL_ALWAYS_SOFTWARE=1
# The software OpenGL driver draws on the caller's thread: the leak checker's
# own thread crashes reading the driver's threads at a test program's exit.
export LP_NUM_THREADS="${LP_NUM_THREADS:-0}"
export ASAN_OPTIONS="${ASAN_OPTIONS:-halt_on_error=1:detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}"
# System libraries (the graphics driver's, the desktop bus client) are the only
# ones exempt from the leak check (every program of this build also reads
# this file by default).
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$root/cmake/sanitizer/leaks.supp}"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
# Under CI the README's fuzz build is compiled as well (clang with libFuzzer:
# the fuzz targets and the libraries they link, nothing else), so that it
# cannot break unseen; OSTRAVEL_FUZZ_BUILD=1 asks for it elsewhere.
if [ -n "${CI:-}" ] || [ -n "${OSTRAVEL_FUZZ_BUILD:-}" ]; then
  fuzz_build="${FUZZ_BUILD_DIR:-$root/build/fuzz-check}"
  # It runs no input here, so it is compiled without optimisation or debug
  # information, which halves its time; the README's fuzz build keeps both.
  CC=clang CXX=clang++ cmake -S "$root" -B "$fuzz_build" -G Ninja -DOSTRAVEL_FUZZ=ON \
    -DOSTRAVEL_TESTS=OFF -DOSTRAVEL_BENCH=OFF -DOSTRAVEL_FUZZ_COMPILE_CHECK=ON
  cmake --build "$fuzz_build" --target fuzz_targets
fi
