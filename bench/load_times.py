#!/usr/bin/env python3
"""Load times of the real game, measured as whole processes.

Each run starts the game headless (offscreen video, dummy audio, no vertical
sync) with OSTRAVEL_LOAD_TIMING set to a story step, and watches its log file
as it grows. The game writes a line when the main menu's first frame is on
screen, when it asks for the level, and when the level's first frame is on
screen; then it quits. The clock is this script's: from just before the
process is made to the moment each line reaches the log. Beside it, the CPU
time the process had used by then (from /proc, in ticks of 10 ms): on a
machine shared with other work the wall clock waits for the CPU, the CPU
time does not.

    bench/load_times.py --program build/release/program/ostravel [--runs 7] [--step 0]

Goals: start to main menu under 1 s, a level loaded under 300 ms (medians).
"""
import argparse
import os
import pathlib
import statistics
import subprocess
import sys
import tempfile
import time

MENU_SHOWN = "Load timing: main menu on screen"
# The game's own line once the last start-up step has run (the menu may come
# a little before it).
STARTED = "Application Started OK"
LEVEL_REQUESTED = "Load timing: level requested"
LEVEL_SHOWN = "Load timing: level on screen"
MARKERS = (MENU_SHOWN, STARTED, LEVEL_REQUESTED, LEVEL_SHOWN)
TIME_LIMIT = 60.0
TICK = 1.0 / os.sysconf("SC_CLK_TCK")


def cpu_seconds(pid):
    """User and system time of the process so far."""
    try:
        with open("/proc/%d/stat" % pid) as stat:
            fields = stat.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) * TICK
    except (OSError, IndexError, ValueError):
        return float("nan")


def one_run(program, data, step, width, height):
    """Seconds from the start to each marker line, and CPU seconds by then, by marker."""
    with tempfile.TemporaryDirectory(prefix="ostravel-load-") as home:
        env = dict(os.environ)
        env.update({
            "XDG_DATA_HOME": home,
            "SDL_VIDEODRIVER": "offscreen",
            "SDL_AUDIODRIVER": "dummy",
            "OSTRAVEL_LOAD_TIMING": str(step),
            # No message box, whatever happens.
            "CI": "1",
        })
        env.pop("OSTRAVEL_SERVICE_HOST", None)
        command = [program, "-windowed", "-novsync", "-width", str(width), "-height", str(height),
                   "-datadir", data]
        seen = {}
        log = None
        text = ""
        start = time.monotonic()
        process = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        try:
            while len(seen) < len(MARKERS):
                now = time.monotonic()
                if now - start > TIME_LIMIT:
                    raise RuntimeError("no sign of %s after %.0f s" % (MARKERS[len(seen)], TIME_LIMIT))
                if log is None:
                    found = list(pathlib.Path(home).rglob("event.log"))
                    log = found[0] if found else None
                if log is not None:
                    text = log.read_text(errors="replace")
                    for marker in MARKERS:
                        if marker not in seen and marker in text:
                            seen[marker] = (now - start, cpu_seconds(process.pid))
                if len(seen) < len(MARKERS) and process.poll() is not None:
                    raise RuntimeError("the game ended (code %d) before %s; its log:\n%s\n%s" % (
                        process.returncode, MARKERS[len(seen)], text, process.stderr.read().decode(errors="replace")))
                time.sleep(0.0005)
            code = process.wait(timeout=TIME_LIMIT)
            if code != 0:
                raise RuntimeError("the game quit with code %d" % code)
        finally:
            if process.poll() is None:
                process.kill()
                process.wait()
        return seen


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    root = pathlib.Path(__file__).resolve().parent.parent
    parser.add_argument("--program", default=str(root / "build/release/program/ostravel"))
    parser.add_argument("--data", default=str(root / "Data"))
    parser.add_argument("--runs", type=int, default=7)
    parser.add_argument("--step", type=int, default=0, help="story step of the level (0: the first)")
    parser.add_argument("--width", type=int, default=1024)
    parser.add_argument("--height", type=int, default=768)
    args = parser.parse_args()

    menus, starts, levels, menu_cpus, level_cpus = [], [], [], [], []
    print("run  start to main menu (CPU)   start-up done  level requested to level on screen (CPU)")
    for run in range(args.runs):
        seen = one_run(args.program, args.data, args.step, args.width, args.height)
        menus.append(seen[MENU_SHOWN][0])
        menu_cpus.append(seen[MENU_SHOWN][1])
        starts.append(seen[STARTED][0])
        levels.append(seen[LEVEL_SHOWN][0] - seen[LEVEL_REQUESTED][0])
        level_cpus.append(seen[LEVEL_SHOWN][1] - seen[LEVEL_REQUESTED][1])
        print("%3d  %11.0f ms (%4.0f ms)  %10.0f ms  %23.0f ms (%4.0f ms)" % (
            run + 1, menus[-1] * 1000, menu_cpus[-1] * 1000, starts[-1] * 1000, levels[-1] * 1000,
            level_cpus[-1] * 1000))
    menu, level = statistics.median(menus), statistics.median(levels)
    print("median: start to main menu %.0f ms (goal < 1000; CPU %.0f ms), start-up done %.0f ms, "
          "level loaded %.0f ms (goal < 300; CPU %.0f ms)"
          % (menu * 1000, statistics.median(menu_cpus) * 1000, statistics.median(starts) * 1000, level * 1000,
             statistics.median(level_cpus) * 1000))
    return 0 if menu < 1.0 and level < 0.3 else 1


if __name__ == "__main__":
    sys.exit(main())
