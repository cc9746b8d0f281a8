#!/usr/bin/env python3
"""Runs clang-tidy (.clang-tidy's checks) over the game's sources in a build's compile_commands.json.

    tools/check-tidy.py BUILD_DIR [--shard I/N] [--jobs N]

Exits 1 naming every finding, 0 when all are clean. Each source is checked once, however many
targets compile it; system headers and the build folder are not ours and are not reported. A
source whose text, project headers (from the compiler's .d file), command and checks are as at
its last clean check is not checked again (BUILD_DIR/tidy-clean/ holds a stamp per source), so
a second ./test.sh checks only what changed. --shard I/N takes every Nth source from the I-th
(1-based), so ctest can run the shards beside the other tests.
"""
import argparse
import concurrent.futures
import hashlib
import json
import os
import re
import shlex
import shutil
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
# The folders that hold the game's own C++ (the rest of the tree has none, or is generated).
OWN = ("platform", "game", "components", "monetisation", "shell", "levels", "app", "tests", "bench", "fuzz", "dist")


def tracked_sources():
  try:
    out = subprocess.run(["git", "-C", ROOT, "ls-files", "-z", "--", "*.cpp", "*.h"], check=True,
                         capture_output=True).stdout
    return {os.path.join(ROOT, p) for p in out.decode().split("\0") if p}
  except (OSError, subprocess.CalledProcessError):
    return None  # not a checkout: every source below the folders above counts


def units(build):
  path = os.path.join(build, "compile_commands.json")
  try:
    with open(path) as f:
      entries = json.load(f)
  except (OSError, ValueError) as e:
    sys.exit(f"tidy: cannot read {path}: {e} (configure the build with CMake first)")
  tracked = tracked_sources()
  seen = {}
  for e in entries:
    file = os.path.normpath(os.path.join(e["directory"], e["file"]))
    rel = os.path.relpath(file, ROOT)
    if rel.split(os.sep)[0] not in OWN or (tracked is not None and file not in tracked):
      continue
    seen.setdefault(file, e)  # the first target that compiles it stands for all
  return [(f, seen[f]) for f in sorted(seen)]


def project_headers(entry):
  """The game's own files that the compiler read for this unit, from its .d file; None if unknown."""
  args = shlex.split(entry["command"]) if "command" in entry else entry["arguments"]
  if "-o" not in args:
    return None
  dep = os.path.join(entry["directory"], args[args.index("-o") + 1] + ".d")
  try:
    with open(dep) as f:
      text = f.read().replace("\\\n", " ")
  except OSError:
    return None
  files = text.split(":", 1)[1].split() if ":" in text else []
  return sorted({os.path.normpath(p) for p in files if os.path.normpath(p).startswith(ROOT + os.sep)})


def stamp_key(file, entry, config, version):
  deps = project_headers(entry)
  if deps is None:
    return None
  h = hashlib.sha256()
  h.update(version + config + json.dumps(entry, sort_keys=True).encode())
  for p in [file] + deps:
    h.update(p.encode() + b"\0")
    try:
      with open(p, "rb") as f:
        h.update(hashlib.sha256(f.read()).digest())
    except OSError:
      return None
  return h.hexdigest()


def main():
  ap = argparse.ArgumentParser(description="clang-tidy over the game's sources")
  ap.add_argument("build")
  ap.add_argument("--shard", default="1/1", help="I/N: every Nth source from the I-th")
  ap.add_argument("--jobs", type=int, default=1)
  a = ap.parse_args()
  m = re.fullmatch(r"(\d+)/(\d+)", a.shard)
  if not m or not 1 <= int(m.group(1)) <= int(m.group(2)):
    sys.exit(f"tidy: --shard wants I/N with 1 <= I <= N, got {a.shard}")
  shard, shards = int(m.group(1)), int(m.group(2))
  tidy = shutil.which("clang-tidy")
  if not tidy:
    sys.exit("tidy: clang-tidy not found: install the Debian package clang-tidy (tools/install-deps.sh --with-tests)")
  build = os.path.abspath(a.build)
  with open(os.path.join(ROOT, ".clang-tidy"), "rb") as f:
    config = f.read()
  version = subprocess.run([tidy, "--version"], capture_output=True).stdout
  todo = units(build)[shard - 1::shards]
  stamps = os.path.join(build, "tidy-clean")
  os.makedirs(stamps, exist_ok=True)
  # The layers' headers are also reached through links in the build folder (BUILD/include/...).
  header_filter = "^" + re.escape(ROOT) + "/(.*/)?(" + "|".join(OWN) + ")/"

  def check(item):
    file, entry = item
    key = stamp_key(file, entry, config, version)
    stamp = os.path.join(stamps, hashlib.sha1(file.encode()).hexdigest())
    try:
      with open(stamp) as f:
        if key and f.read() == key:
          return file, None, True
    except OSError:
      pass
    # The build's -Werror is for the compiler it builds with; clang's own warnings are not checks.
    r = subprocess.run([tidy, "-p", build, "--quiet", "--header-filter=" + header_filter, "--extra-arg=-Wno-error",
                        "--extra-arg=-Wno-unknown-warning-option", file], capture_output=True, text=True)
    out = "\n".join(l for l in (r.stdout + r.stderr).splitlines()
                    if not re.fullmatch(r"\d+ warnings? (and \d+ errors? )?generated\.|Error while processing .*", l))
    if r.returncode == 0 and key:
      with open(stamp, "w") as f:
        f.write(key)
    return file, (out.strip() or f"clang-tidy exited {r.returncode}") if r.returncode else None, False

  bad, cached = [], 0
  with concurrent.futures.ThreadPoolExecutor(max(1, a.jobs)) as pool:
    for file, finding, was_cached in pool.map(check, todo):
      cached += was_cached
      if finding:
        bad.append(file)
        print(finding, flush=True)
  if bad:
    print(f"tidy: findings in {len(bad)} of {len(todo)} source(s); fix them, or NOLINT(check) with the reason:")
    for f in bad:
      print("  " + os.path.relpath(f, ROOT))
    return 1
  print(f"tidy: {len(todo)} source(s) clean ({len(todo) - cached} checked, {cached} unchanged since a clean check)")
  return 0


if __name__ == "__main__":
  sys.exit(main())
