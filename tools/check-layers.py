#!/usr/bin/env python3
"""Fails naming each #include that runs from a lower folder to a higher one (tools/layers.txt).

    tools/check-layers.py [--root DIR] [--layers FILE]

Reads every C++ source git tracks (or, outside a checkout, every one below the root) in the
folders the layer file names. An include resolves beside the including file first, then from
the root, as the build's include path does. An include into a folder the layer file does not
name is an error too, so a new folder gets its line before anything depends on it.
"""
import argparse
import os
import re
import subprocess
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


class Layers:
  def __init__(self, path):
    self.rank = {}  # folder -> line number from the bottom
    self.rooms = set()  # folders written "X/*": each subfolder is a unit of its own
    self.allowed = {}  # (file, included) -> line of the layer file
    self.path = path
    with open(path) as f:
      lines = f.read().splitlines()
    rank = 0
    for n, raw in enumerate(lines, 1):
      line = raw.split("#", 1)[0].split()
      if not line:
        continue
      if line[0] == "allow":
        if len(line) != 3:
          sys.exit(f"{path}:{n}: allow wants FILE INCLUDED, got {raw.strip()!r}")
        self.allowed[(line[1], line[2])] = n
        continue
      for folder in line:
        folder = folder.rstrip("/")
        if folder.endswith("/*"):
          folder = folder[:-2]
          self.rooms.add(folder)
        if folder in self.rank:
          sys.exit(f"{path}:{n}: {folder}/ stands on two lines")
        self.rank[folder] = rank
      rank += 1

  def unit(self, rel):
    """(folder, rank) of the longest layer folder that holds rel, or None."""
    parts = rel.split("/")
    for i in range(len(parts) - 1, 0, -1):
      folder = "/".join(parts[:i])
      if folder in self.rank:
        if folder in self.rooms:
          if i + 1 >= len(parts):
            return None  # a file loose in a folder of rooms belongs to no room
          folder = "/".join(parts[:i + 1])
        return folder, self.rank["/".join(parts[:i])]
    return None

  def names_top(self, rel):
    top = rel.split("/")[0]
    return any(f == top or f.startswith(top + "/") for f in self.rank)


def sources(root, layers):
  try:
    top = subprocess.run(["git", "-C", root, "rev-parse", "--show-toplevel"], check=True, capture_output=True)
    if os.path.realpath(top.stdout.decode().strip()) != os.path.realpath(root):
      raise OSError("the root is not a checkout's top")
    out = subprocess.run(["git", "-C", root, "ls-files", "-z", "--", "*.cpp", "*.h"], check=True,
                         capture_output=True).stdout.decode()
    files = [p for p in out.split("\0") if p]
  except (OSError, subprocess.CalledProcessError):
    files = []
    for d, _, names in os.walk(root):
      files += [os.path.relpath(os.path.join(d, n), root) for n in names if n.endswith((".cpp", ".h"))]
  return sorted(p.replace(os.sep, "/") for p in files if layers.names_top(p.replace(os.sep, "/")))


def resolve(root, rel, written):
  beside = os.path.normpath(os.path.join(os.path.dirname(rel), written)).replace(os.sep, "/")
  if os.path.exists(os.path.join(root, beside)):
    return beside
  return os.path.normpath(written).replace(os.sep, "/")


def main():
  here = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
  ap = argparse.ArgumentParser(description="include layering of the game's folders")
  ap.add_argument("--root", default=here)
  ap.add_argument("--layers", default=None, help="default: ROOT/tools/layers.txt")
  a = ap.parse_args()
  root = os.path.abspath(a.root)
  layers_path = a.layers or os.path.join(root, "tools", "layers.txt")
  layers = Layers(layers_path)
  name = os.path.relpath(layers_path, root) if layers_path.startswith(root + os.sep) else layers_path
  faults, used = [], set()
  files = sources(root, layers)
  for rel in files:
    own = layers.unit(rel)
    if own is None:
      faults.append(f"{rel}: in no folder of {name}: give its folder a line")
      continue
    with open(os.path.join(root, rel), encoding="utf-8", errors="replace") as f:
      for n, line in enumerate(f, 1):
        m = INCLUDE.match(line)
        if not m:
          continue
        target = resolve(root, rel, m.group(1))
        to = layers.unit(target)
        if to is None:
          if os.path.exists(os.path.join(root, target)) or layers.names_top(target):
            faults.append(f"{rel}:{n}: includes {target}, which is in no folder of {name}")
          continue  # a header the build makes, or the system's
        if to[0] == own[0] or to[1] < own[1]:
          continue
        if (rel, target) in layers.allowed:
          used.add((rel, target))
          continue
        how = "beside" if to[1] == own[1] else "above"
        faults.append(f"{rel}:{n}: includes {target}: {to[0]}/ stands {how} {own[0]}/ in {name}")
  for (rel, target), n in sorted(layers.allowed.items(), key=lambda kv: kv[1]):
    if (rel, target) not in used:
      print(f"{name}:{n}: note: {rel} no longer includes {target}; the allow line can go")
  if faults:
    print(f"layers: {len(faults)} include(s) against {name}:")
    for fault in faults:
      print("  " + fault)
    return 1
  print(f"layers: {len(files)} sources include only their own folder and those below it "
        f"({len(used)} allowed exception(s) in {name})")
  return 0


if __name__ == "__main__":
  sys.exit(main())
