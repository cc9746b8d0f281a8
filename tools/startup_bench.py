#!/usr/bin/env python3
"""Start-up of the game beside a minimal SDL2 program and a minimal LÖVE game, in a real window.

Each program opens a 1280x720 window, presents its first frame and quits: the game on its main
menu (`--frames 1`), bench/startup/minimal_sdl.cpp a cleared frame, the same with `--sprite` a
cleared frame with one blended, filtered picture (what any first picture costs: a GL driver that
compiles shaders on first use compiles one for it), bench/startup/love/ (LÖVE 11.4, deps.txt's
"bench:" group) a cleared frame from LÖVE's own loop. The four run in turn,
their order rotating each round, and the script reports the median wall time from start to exit,
the peak resident memory, and the median of the round-by-round ratios (a ratio taken within one
round holds when the machine's speed drifts; quote medians and ratios on a shared machine).

Two settings, both in one run:
- cold: the first start for a user. Every run gets fresh per-user folders (XDG_CACHE_HOME,
  XDG_DATA_HOME, the game's --data-dir): no raster cache of the game's (the raster seed made at
  build time is there, as it is after installing), no Mesa shader cache, no LÖVE save folder.
- warm: later starts. Each program keeps its folders from run to run (one start first fills them).
The operating system's file cache is warm in both (dropping it would slow everyone on the machine).

Run it under a display, e.g. with a Release build made with -DTIDY_BENCH=ON:

    tools/install-deps.sh --with bench
    xvfb-run -a -s "-screen 0 1920x1080x24" tools/startup_bench.py build-bench 20

    startup_bench.py [BUILD [RUNS]] [--cold | --warm]   (default: build-bench, 20, both)
"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
LOVE_GAME = os.path.join(HERE, "..", "bench", "startup", "love")


def run(cmd, env):
    start = time.perf_counter()
    proc = subprocess.Popen(cmd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    _, status, usage = os.wait4(proc.pid, 0)
    wall = time.perf_counter() - start
    err = proc.stderr.read().decode(errors="replace")
    proc.stderr.close()
    if status != 0:
        sys.exit(f"{' '.join(cmd)} failed with status {status}:\n{err}")
    return wall, usage.ru_maxrss  # kilobytes on Linux


class Program:
    def __init__(self, name, top, make_cmd):
        self.name, self.top, self.make_cmd = name, top, make_cmd
        self.made = 0
        self.results = {"cold": [], "warm": []}

    def folders(self, cold):
        """The per-user folders of one run: fresh ones when cold, the same ones when warm."""
        if cold:
            self.made += 1
            base = os.path.join(self.top, self.name, f"cold{self.made}")
        else:
            base = os.path.join(self.top, self.name, "warm")
        for sub in ("cache", "data", "game-data"):
            os.makedirs(os.path.join(base, sub), exist_ok=True)
        return base

    def start(self, env, cold):
        base = self.folders(cold)
        env = dict(env, XDG_CACHE_HOME=os.path.join(base, "cache"), XDG_DATA_HOME=os.path.join(base, "data"))
        result = run(self.make_cmd(os.path.join(base, "game-data")), env)
        if cold:
            shutil.rmtree(base, ignore_errors=True)
        return result


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    flags = [a for a in sys.argv[1:] if a.startswith("--")]
    if any(f not in ("--cold", "--warm") for f in flags) or len(args) > 2:
        sys.exit(__doc__)
    settings = [s for s in ("cold", "warm") if f"--{s}" in flags] or ["cold", "warm"]
    build = args[0] if args else "build-bench"
    runs = int(args[1]) if len(args) > 1 else 20
    if not os.environ.get("DISPLAY") and not os.environ.get("WAYLAND_DISPLAY"):
        sys.exit("startup_bench.py: no display; run it under xvfb-run (see --help)")
    love = shutil.which("love")
    if not love:
        sys.exit("startup_bench.py: LÖVE is missing: tools/install-deps.sh --with bench")
    for f in (f"{build}/tidyhome", f"{build}/bench/minimal_sdl"):
        if not os.access(f, os.X_OK):
            sys.exit(f"startup_bench.py: no {f}; build with -DTIDY_BENCH=ON (cmake --build {build})")
    # No sound device for any of them: SDL's dummy driver, OpenAL's null one for LÖVE.
    env = dict(os.environ, SDL_AUDIODRIVER="dummy", ALSOFT_DRIVERS="null")

    top = tempfile.mkdtemp(prefix="tidy-startup-")
    programs = [
        Program("tidyhome", top, lambda data: [f"{build}/tidyhome", "--window", "1280x720", "--frames", "1",
                                               "--data-dir", data]),
        Program("minimal SDL2", top, lambda data: [f"{build}/bench/minimal_sdl"]),
        Program("SDL2 + sprite", top, lambda data: [f"{build}/bench/minimal_sdl", "--sprite"]),
        Program("LÖVE 11.4", top, lambda data: [love, LOVE_GAME]),
    ]
    try:
        for p in programs:  # the file cache, and the warm folders
            p.start(env, cold=False)
        for i in range(runs):
            for setting in settings:
                for k in range(len(programs)):
                    p = programs[(i + k) % len(programs)]
                    p.results[setting].append(p.start(env, cold=setting == "cold"))
    finally:
        shutil.rmtree(top, ignore_errors=True)

    game, others = programs[0], programs[1:]
    print(f"start to first frame and quit, 1280x720, median of {runs} runs each")
    for setting in settings:
        print(f"{setting}:")
        for p in programs:
            r = p.results[setting]
            walls = [w for w, _ in r]
            print(f"  {p.name:14} {statistics.median(walls) * 1000:7.1f} ms  (min {min(walls) * 1000:6.1f}, "
                  f"max {max(walls) * 1000:6.1f})   peak RSS {max(m for _, m in r) / 1024:6.1f} MiB")
        for other in others:
            ratios = [g[0] / o[0] for g, o in zip(game.results[setting], other.results[setting])]
            print(f"  tidyhome / {other.name:14} time {statistics.median(ratios):.2f}x   "
                  f"memory {max(m for _, m in game.results[setting]) / max(m for _, m in other.results[setting]):.2f}x")


if __name__ == "__main__":
    main()
