#!/usr/bin/env python3
"""The game's window loop against a plain SDL2 loop that clears and presents, side by side.

    xvfb-run -a -s "-screen 0 1920x1080x24" bench/window_bench.py BUILD [SECONDS] [RUNS]

For the main menu, the selection screen and each room's start: the CPU time (user + system, all
threads) of SECONDS of frames (default 20) at the display's rate, as a share of one core, beside
the plain loop for the same number of frames; each pair run in turn RUNS times (default 3), the
median of the pair ratios printed. Then the same with SDL_RENDER_VSYNC=0: frames a second and CPU,
so a missing frame cap shows. The game's runs share one data folder made warm first (its raster
cache filled), as on a player's machine.
"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

SCENES = ["main menu", "selection", "bedroom", "kitchen", "scene1", "store"]


def run(cmd, env):
    start = time.perf_counter()
    proc = subprocess.Popen(cmd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(proc.pid, 0)
    wall = time.perf_counter() - start
    if status != 0:
        sys.exit(f"{' '.join(cmd)} failed with status {status}")
    return usage.ru_utime + usage.ru_stime, wall


def main():
    args = sys.argv[1:]
    build = args[0] if args else "build-bench"
    seconds = float(args[1]) if len(args) > 1 else 20.0
    runs = int(args[2]) if len(args) > 2 else 3
    frames = int(seconds * 60)
    env = dict(os.environ, SDL_AUDIODRIVER=os.environ.get("SDL_AUDIODRIVER", "dummy"))
    data = tempfile.mkdtemp(prefix="tidy-window-bench-")
    plain = [f"{build}/bench/plain_loop", "--frames", str(frames)]

    def game(scene):
        return [f"{build}/tidyhome", "--scene", scene, "--frames", str(frames), "--data-dir", data]

    try:
        for scene in SCENES:  # warm: the raster cache and the file cache
            run([f"{build}/tidyhome", "--scene", scene, "--frames", "30", "--data-dir", data], env)
        print(f"idle CPU over {seconds:g} s ({frames} frames), share of one core, median of {runs} pairs:")
        print(f"  {'scene':12} {'game':>8} {'plain loop':>11} {'ratio':>7}")
        for scene in SCENES:
            g, p, ratio = [], [], []
            for _ in range(runs):
                gc, _ = run(game(scene), env)
                pc, _ = run(plain, env)
                g.append(gc)
                p.append(pc)
                ratio.append(gc / max(pc, 1e-6))
            share = lambda v: 100 * statistics.median(v) / seconds
            print(f"  {scene:12} {share(g):7.1f}% {share(p):10.1f}% {statistics.median(ratio):6.2f}x")
        off = dict(env, SDL_RENDER_VSYNC="0")
        print("SDL_RENDER_VSYNC=0 (no vsync from the driver): frames a second, share of one core")
        for name, cmd in [("game, main menu", game("main menu")), ("game, selection", game("selection")),
                          ("plain loop", plain)]:
            cpu, wall = zip(*[run(cmd, off) for _ in range(runs)])
            print(f"  {name:16} {frames / statistics.median(wall):7.1f} fps  "
                  f"{100 * statistics.median(cpu) / statistics.median(wall):7.1f}%")
    finally:
        shutil.rmtree(data, ignore_errors=True)


if __name__ == "__main__":
    main()
