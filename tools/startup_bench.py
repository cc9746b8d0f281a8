#!/usr/bin/env python3
"""Start-up of the game against a plain SDL2 program, side by side, in a real window.

Runs each command RUNS times, alternating, and reports the mean wall time from start to exit
(the game opens its window on the main menu, presents its first frame and quits) and the peak
resident memory of each. Run it under a display, e.g.:

    xvfb-run -a -s "-screen 0 1280x1024x24" tools/startup_bench.py build-bench 20

The game's runs share one data folder, so from the second run on its sprites come from the raster
cache an earlier run wrote, as on a player's machine. With --cold every run gets a fresh folder
(the first start after installing).
"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time


def run(cmd, env):
    start = time.perf_counter()
    proc = subprocess.Popen(cmd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(proc.pid, 0)
    wall = time.perf_counter() - start
    if status != 0:
        sys.exit(f"{cmd[0]} failed with status {status}")
    return wall, usage.ru_maxrss  # kilobytes on Linux


def main():
    args = [a for a in sys.argv[1:] if a != "--cold"]
    cold = len(args) != len(sys.argv) - 1
    build = args[0] if len(args) > 0 else "build-bench"
    runs = int(args[1]) if len(args) > 1 else 20
    env = dict(os.environ, SDL_AUDIODRIVER=os.environ.get("SDL_AUDIODRIVER", "dummy"))
    top = tempfile.mkdtemp(prefix="tidy-startup-")
    made = 0

    def game():
        nonlocal made
        data = os.path.join(top, str(made) if cold else "data")
        made += 1
        return [f"{build}/tidyhome", "--window", "1280x720", "--frames", "1", "--data-dir", data]

    plain = [f"{build}/bench/minimal_sdl"]
    results = {"game": [], "plain": []}
    try:
        run(game(), env)  # warm the file cache for both
        run(plain, env)
        for _ in range(runs):
            results["game"].append(run(game(), env))
            results["plain"].append(run(plain, env))
    finally:
        shutil.rmtree(top, ignore_errors=True)
    t = {k: statistics.mean(w for w, _ in v) for k, v in results.items()}
    m = {k: max(r for _, r in v) for k, v in results.items()}
    print(f"start to first frame and quit, mean of {runs}{' (cold: no raster cache)' if cold else ''}:")
    print(f"  plain SDL2 program  {t['plain'] * 1000:7.1f} ms   peak RSS {m['plain'] / 1024:6.1f} MiB")
    print(f"  tidyhome            {t['game'] * 1000:7.1f} ms   peak RSS {m['game'] / 1024:6.1f} MiB")
    print(f"  ratio               time {t['game'] / t['plain']:.2f}x   memory {m['game'] / m['plain']:.2f}x")


if __name__ == "__main__":
    main()
