#!/usr/bin/env python3
"""The game's window loop against a plain SDL2 loop, side by side.

    xvfb-run -a -s "-screen 0 1920x1080x24" bench/window_bench.py BUILD [SECONDS] [RUNS] [--only PARTS]

PARTS: a comma-separated choice of idle, busiest, resize, vsync (default: all of them).

The game's runs share one data folder made warm first (each scene shown for 2 s, its raster
cache filled), as on a player's machine; the size of that raster cache is printed first. Then,
each pair run in turn RUNS times (default 3) and the median of the pair ratios printed:
- idle: for the main menu, the selection screen and each room's start, the CPU time (user +
  system, all threads) of SECONDS of frames (default 20) at the display's rate, as a share of
  one core, beside a plain loop that clears and presents for the same number of frames;
- busiest: for every scene, the CPU time of a frame drawn whole (bench/window/busy_frames.cpp)
  beside a plain loop drawing the same quads, each from a texture of its drawn size;
- resize: the longest frame of the 2 s after a resize from 1280x720 to 1920x1080 on the main
  menu (bench/window/resize_frames.cpp) beside a plain loop's;
- then, with SDL_RENDER_VSYNC=0: frames a second and CPU, so a missing frame cap shows.
"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

SCENES = ["main menu", "selection", "bedroom", "kitchen", "scene1", "store"]
ALL_SCENES = SCENES + ["finalscene"]


def run(cmd, env):
    start = time.perf_counter()
    proc = subprocess.Popen(cmd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(proc.pid, 0)
    wall = time.perf_counter() - start
    if status != 0:
        sys.exit(f"{' '.join(cmd)} failed with status {status}")
    return usage.ru_utime + usage.ru_stime, wall


def output(cmd, env, key):
    """Runs cmd and returns the number after `key` in what it prints."""
    out = subprocess.run(cmd, env=env, capture_output=True, text=True, check=True).stdout
    for line in out.splitlines():
        if line.startswith(key):
            return float(line[len(key):].split()[0])
    sys.exit(f"{' '.join(cmd)} printed no '{key}'")


def cache_size(folder):
    files = [os.path.join(folder, f) for f in os.listdir(folder)] if os.path.isdir(folder) else []
    return len(files), sum(os.path.getsize(f) for f in files)


def main():
    args = sys.argv[1:]
    parts = {"idle", "busiest", "resize", "vsync"}
    if "--only" in args:
        i = args.index("--only")
        if i + 1 >= len(args) or not set(args[i + 1].split(",")) <= parts:
            sys.exit(f"window_bench.py: --only takes a comma-separated choice of {', '.join(sorted(parts))}")
        parts = set(args[i + 1].split(","))
        del args[i:i + 2]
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
        for scene in ALL_SCENES:  # warm: the raster cache and the file cache
            run([f"{build}/tidyhome", "--scene", scene, "--frames", "120", "--data-dir", data], env)
        count, size = cache_size(os.path.join(data, "raster-cache"))
        print(f"raster cache after showing each scene for 2 s: {size / 2**20:.1f} MiB in {count} files")
        for scene in SCENES if "idle" in parts else []:
            if scene == SCENES[0]:
                print(f"idle CPU over {seconds:g} s ({frames} frames), share of one core, median of {runs} pairs:")
                print(f"  {'scene':12} {'game':>8} {'plain loop':>11} {'ratio':>7}")
            g, p, ratio = [], [], []
            for _ in range(runs):
                gc, _ = run(game(scene), env)
                pc, _ = run(plain, env)
                g.append(gc)
                p.append(pc)
                ratio.append(gc / max(pc, 1e-6))
            share = lambda v: 100 * statistics.median(v) / seconds
            print(f"  {scene:12} {share(g):7.1f}% {share(p):10.1f}% {statistics.median(ratio):6.2f}x")
        quads = os.path.join(data, "quads.txt")
        rows = []
        for scene in ALL_SCENES if "busiest" in parts else []:
            if scene == ALL_SCENES[0]:
                print(f"busiest: CPU of a frame drawn whole, ms, beside a plain loop drawing its quads, "
                      f"median of {runs}:")
                print(f"  {'scene':12} {'quads':>5} {'game':>8} {'plain loop':>11} {'ratio':>7}")
            g, p, ratio = [], [], []
            for _ in range(runs):
                g.append(output([f"{build}/bench/busy_frames", scene, "--frames", "300", "--quads", quads], env,
                                "frame cpu:"))
                p.append(output([f"{build}/bench/plain_loop", "--frames", "420", "--quads-file", quads], env,
                                "frame cpu:"))
                ratio.append(g[-1] / max(p[-1], 1e-6))
            with open(quads) as f:
                n = sum(1 for _ in f)
            rows.append((n, scene))
            print(f"  {scene:12} {n:5d} {statistics.median(g):8.2f} {statistics.median(p):11.2f} "
                  f"{statistics.median(ratio):6.2f}x")
        if rows:
            print(f"  the busiest (most quads): {max(rows)[1]}")
        g, p, ratio = [], [], []
        for _ in range(runs if "resize" in parts else 0):
            g.append(output([f"{build}/bench/resize_frames", "main menu", "1920x1080", "--cache",
                             os.path.join(data, "raster-cache")], env, "worst frame after resize:"))
            p.append(output([plain[0], "--frames", "180", "--resize-at", "60", "1920x1080"], env,
                            "worst frame after resize:"))
            ratio.append(g[-1] / max(p[-1], 1e-6))
        if g:
            print(f"resize 1280x720 to 1920x1080, worst frame of the 2 s after, median of {runs}:")
            print(f"  game {statistics.median(g):.1f} ms, plain loop {statistics.median(p):.1f} ms, "
                  f"ratio {statistics.median(ratio):.2f}x")
        if "vsync" not in parts:
            return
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
