#!/usr/bin/env python3
"""The layering check names each include that runs up or sideways, and passes a tree that has none."""
import os
import subprocess
import sys
import tempfile

CHECK = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "tools", "check-layers.py")

LAYERS = """low
rooms/*
top
allow low/known.h top/app.h
"""
# file -> its text; one fault each where the name says so.
TREE = {
    "low/base.h": '#include "low/other.h"\n#include <vector>\n#include "generated/version.h"\n',
    "low/other.h": "",
    "low/known.h": '#include "top/app.h"\n',
    "low/up.h": '// #include "top/app.h" in a comment is no include\n#include "rooms/one/a.h"\n',
    "rooms/one/a.h": '#include "b.h"\n#include "low/base.h"\n',
    "rooms/one/b.h": '  #  include "../two/c.h"\n',
    "rooms/two/c.h": "",
    "top/app.h": '#include "rooms/two/c.h"\n#include "stray/s.h"\n',
    "stray/s.h": "",
    "rooms/loose.h": "",
}
EXPECTED = [
    "low/up.h:2: includes rooms/one/a.h: rooms/one/ stands above low/ in tools/layers.txt",
    "rooms/loose.h: in no folder of tools/layers.txt: give its folder a line",
    "rooms/one/b.h:1: includes rooms/two/c.h: rooms/two/ stands beside rooms/one/ in tools/layers.txt",
    "top/app.h:2: includes stray/s.h, which is in no folder of tools/layers.txt",
]


def run(root):
  return subprocess.run([sys.executable, CHECK, "--root", root], capture_output=True, text=True)


def main():
  with tempfile.TemporaryDirectory() as root:
    os.makedirs(os.path.join(root, "tools"))
    with open(os.path.join(root, "tools", "layers.txt"), "w") as f:
      f.write(LAYERS)
    for rel, text in TREE.items():
      os.makedirs(os.path.join(root, os.path.dirname(rel)), exist_ok=True)
      with open(os.path.join(root, rel), "w") as f:
        f.write(text)
    r = run(root)
    found = [l.strip() for l in r.stdout.splitlines() if l.startswith("  ")]
    if r.returncode != 1 or found != EXPECTED:
      print(f"faulty tree: exit {r.returncode}, wanted 1; reported:\n{r.stdout}{r.stderr}wanted:")
      print("\n".join("  " + e for e in EXPECTED))
      return 1
    # Mended, the same tree passes, and an allow line nobody needs is only a note.
    for rel in ("low/up.h", "rooms/one/b.h", "rooms/loose.h", "top/app.h", "low/known.h"):
      os.remove(os.path.join(root, rel))
    r = run(root)
    note = "tools/layers.txt:4: note: low/known.h no longer includes top/app.h; the allow line can go"
    if r.returncode != 0 or note not in r.stdout:
      print(f"mended tree: exit {r.returncode}, wanted 0 and the note {note!r}; got:\n{r.stdout}{r.stderr}")
      return 1
  print("layers check: names the upward, sideways and unplaced includes; passes the mended tree")
  return 0


if __name__ == "__main__":
  sys.exit(main())
