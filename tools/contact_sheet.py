#!/usr/bin/env python3
"""Renders every SVG sprite of a folder into one labelled PNG grid, for review at a glance.

    tools/contact_sheet.py assets/sprites/shared /tmp/shared_sheet.png
    tools/contact_sheet.py --renderer rsvg --cell 160 assets/sprites/bedroom /tmp/bedroom.png

Each sprite is drawn fitted into a square cell, labelled with its file name and its size in
world units (100 px of viewBox per unit). The default renderer is nanosvg inside SDL2_image,
reached through ctypes, because that is what the game draws with: what it ignores is missing
here too. rsvg-convert is the alternative (a browser-grade renderer, handy to compare).

Before drawing, every file is checked against the sprite rules of assets/sprites/README.md
(no elements or attributes nanosvg ignores, width/height equal to the viewBox, basic shapes
with their stroke inside the viewBox); problems are printed and make the exit status 1.

Art tool only, not a build dependency. Needs python3, ImageMagick's montage for the grid and
labels, and one renderer:
    apt-get install imagemagick libsdl2-image-2.0-0     # nanosvg (the game's renderer)
    apt-get install imagemagick librsvg2-bin            # rsvg-convert
"""

import argparse
import ctypes
import ctypes.util
import os
import re
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

SVG_NS = "{http://www.w3.org/2000/svg}"
FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
LARGE_UNITS = 4      # sprites this many world units across or more are drawn in big cells
LARGE_FACTOR = 3     # how much bigger those cells are

# What nanosvg ignores or we do not allow: a sprite that uses them looks different in the game.
FORBIDDEN_ELEMENTS = {"text", "tspan", "textPath", "filter", "mask", "clipPath", "pattern",
                      "style", "use", "image", "foreignObject", "symbol", "marker", "switch"}
FORBIDDEN_ATTRIBUTES = {"style", "class", "filter", "mask", "clip-path", "marker-start",
                        "marker-mid", "marker-end"}
FORBIDDEN_PAINT = re.compile(r"url\(#[^)]*\)")  # checked against the defined gradients


class SpriteError(Exception):
    pass


def local(tag):
    return tag[len(SVG_NS):] if tag.startswith(SVG_NS) else tag


def number(text, what):
    try:
        return float(re.sub(r"px$", "", text.strip()))
    except (AttributeError, ValueError):
        raise SpriteError(f"{what} is not a number: {text!r}")


def sprite_size(root):
    """(width, height) of the viewBox, which must start at 0 0 and equal width/height."""
    box = root.get("viewBox")
    if box is None:
        raise SpriteError("no viewBox")
    parts = box.replace(",", " ").split()
    if len(parts) != 4:
        raise SpriteError(f"viewBox must have 4 numbers, has {box!r}")
    x, y, w, h = (number(p, "viewBox") for p in parts)
    if x != 0 or y != 0:
        raise SpriteError(f"viewBox must start at 0 0, starts at {x:g} {y:g}")
    for attr, want in (("width", w), ("height", h)):
        got = root.get(attr)
        if got is None or number(got, attr) != want:
            raise SpriteError(f"{attr} must equal the viewBox ({want:g}), is {got!r}")
    return w, h


def stroke_of(el, inherited):
    stroke = el.get("stroke", inherited[0])
    width = number(el.get("stroke-width"), "stroke-width") if el.get("stroke-width") else inherited[1]
    return stroke, width


def shape_bounds(el):
    """Bounding box of a basic shape, or None for paths and anything else."""
    tag = local(el.tag)
    f = lambda name, default="0": number(el.get(name, default), f"<{tag}> {name}")
    if tag == "rect":
        return f("x"), f("y"), f("x") + f("width"), f("y") + f("height")
    if tag == "circle":
        return f("cx") - f("r"), f("cy") - f("r"), f("cx") + f("r"), f("cy") + f("r")
    if tag == "ellipse":
        return f("cx") - f("rx"), f("cy") - f("ry"), f("cx") + f("rx"), f("cy") + f("ry")
    if tag == "line":
        return (min(f("x1"), f("x2")), min(f("y1"), f("y2")),
                max(f("x1"), f("x2")), max(f("y1"), f("y2")))
    if tag in ("polygon", "polyline"):
        nums = [float(n) for n in re.findall(r"-?\d*\.?\d+(?:e-?\d+)?", el.get("points", ""))]
        if len(nums) < 4 or len(nums) % 2:
            raise SpriteError(f"<{tag}> points must be pairs of numbers")
        xs, ys = nums[0::2], nums[1::2]
        return min(xs), min(ys), max(xs), max(ys)
    return None


def lint(path):
    """Problems of one sprite file, as a list of strings (empty when it follows the rules)."""
    problems = []
    try:
        root = ET.parse(path).getroot()
    except ET.ParseError as e:
        return [f"not well-formed XML: {e}"]
    if local(root.tag) != "svg":
        return ["root element is not <svg>"]
    try:
        w, h = sprite_size(root)
    except SpriteError as e:
        return [str(e)]
    gradients = {el.get("id") for el in root.iter()
                 if local(el.tag) in ("linearGradient", "radialGradient")}

    def walk(el, transformed, inherited, where):
        tag = local(el.tag)
        here = f"{where}/{tag}" + (f"#{el.get('id')}" if el.get("id") else "")
        if tag in FORBIDDEN_ELEMENTS:
            problems.append(f"{here}: <{tag}> is not drawn by nanosvg")
            return
        for attr in el.attrib:
            if local(attr) in FORBIDDEN_ATTRIBUTES:
                problems.append(f"{here}: attribute {local(attr)} is not allowed")
        for attr in ("fill", "stroke"):
            for ref in FORBIDDEN_PAINT.findall(el.get(attr, "")):
                if ref[5:-1] not in gradients:
                    problems.append(f"{here}: {attr} refers to {ref}, which is not a gradient here")
        transformed = transformed or el.get("transform") is not None
        try:
            stroke, width = stroke_of(el, inherited)
            box = shape_bounds(el)
        except SpriteError as e:
            problems.append(f"{here}: {e}")
            stroke, width = inherited
            box = None
        if box is not None and not transformed:
            half = width / 2 if stroke not in (None, "none") else 0
            x0, y0, x1, y1 = box
            hx = hy = half
            if tag == "line" and el.get("stroke-linecap", "butt") == "butt":
                # A flat-ended straight line spreads only across itself, not past its ends.
                if y0 == y1:
                    hx = 0
                elif x0 == x1:
                    hy = 0
            x0, y0, x1, y1 = x0 - hx, y0 - hy, x1 + hx, y1 + hy
            if x0 < -0.01 or y0 < -0.01 or x1 > w + 0.01 or y1 > h + 0.01:
                problems.append(f"{here}: shape with its stroke ({x0:g},{y0:g})-({x1:g},{y1:g}) "
                                f"leaves the viewBox 0 0 {w:g} {h:g}")
        for child in el:
            walk(child, transformed, (stroke, width), here)

    # Gradients' stops and the like live in <defs>; skip its subtree for the shape checks.
    for child in root:
        if local(child.tag) != "defs":
            walk(child, False, (None, 1.0), "")
        else:
            for el in child.iter():
                if local(el.tag) in FORBIDDEN_ELEMENTS:
                    problems.append(f"/defs: <{local(el.tag)}> is not drawn by nanosvg")
    return problems


class NanoSvg:
    """SDL2_image's own SVG rasteriser, so the sheet shows what the game will draw."""

    name = "nanosvg"

    def __init__(self):
        sdl = ctypes.util.find_library("SDL2-2.0") or "libSDL2-2.0.so.0"
        img = ctypes.util.find_library("SDL2_image-2.0") or "libSDL2_image-2.0.so.0"
        try:
            self.sdl = ctypes.CDLL(sdl)
            self.img = ctypes.CDLL(img)
        except OSError as e:
            raise SpriteError(f"SDL2_image not found ({e})")
        self.sdl.SDL_GetError.restype = ctypes.c_char_p
        self.sdl.SDL_RWFromFile.restype = ctypes.c_void_p
        self.sdl.SDL_RWFromFile.argtypes = [ctypes.c_char_p, ctypes.c_char_p]
        self.sdl.SDL_FreeSurface.argtypes = [ctypes.c_void_p]
        self.sdl.SDL_RWclose.argtypes = [ctypes.c_void_p]
        if not hasattr(self.img, "IMG_LoadSizedSVG_RW"):
            raise SpriteError("this SDL2_image has no IMG_LoadSizedSVG_RW (needs 2.6 or newer)")
        self.img.IMG_LoadSizedSVG_RW.restype = ctypes.c_void_p
        self.img.IMG_LoadSizedSVG_RW.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int]
        self.img.IMG_SavePNG.argtypes = [ctypes.c_void_p, ctypes.c_char_p]

    def render(self, svg, png, width, height):
        rw = self.sdl.SDL_RWFromFile(svg.encode(), b"rb")
        if not rw:
            raise SpriteError(f"cannot open: {self.sdl.SDL_GetError().decode()}")
        surface = self.img.IMG_LoadSizedSVG_RW(rw, width, height)
        self.sdl.SDL_RWclose(rw)             # the loader leaves its source open
        if not surface:
            raise SpriteError(f"nanosvg could not draw it: {self.sdl.SDL_GetError().decode()}")
        try:
            if self.img.IMG_SavePNG(surface, png.encode()) != 0:
                raise SpriteError(f"cannot write {png}: {self.sdl.SDL_GetError().decode()}")
        finally:
            self.sdl.SDL_FreeSurface(surface)


class Rsvg:
    name = "rsvg"

    def __init__(self):
        if not shutil.which("rsvg-convert"):
            raise SpriteError("rsvg-convert not found (apt-get install librsvg2-bin)")

    def render(self, svg, png, width, height):
        run = subprocess.run(["rsvg-convert", "-w", str(width), "-h", str(height),
                              "-a", "-o", png, svg], capture_output=True, text=True)
        if run.returncode != 0:
            raise SpriteError(f"rsvg-convert failed: {run.stderr.strip()}")


def run_tool(cmd):
    run = subprocess.run(cmd, capture_output=True, text=True)
    if run.returncode != 0:
        sys.exit(f"contact_sheet: {os.path.basename(cmd[0])} failed: {run.stderr.strip()}")


def make_renderer(choice):
    if choice == "rsvg":
        return Rsvg()
    if choice == "nanosvg":
        return NanoSvg()
    try:                       # auto: the game's renderer when it is there
        return NanoSvg()
    except SpriteError:
        return Rsvg()


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("folder", help="folder of .svg sprites (not searched recursively)")
    ap.add_argument("output", help="PNG file to write")
    ap.add_argument("--renderer", choices=("auto", "nanosvg", "rsvg"), default="auto")
    ap.add_argument("--cell", type=int, default=200, help="cell size in pixels (default 200)")
    ap.add_argument("--columns", type=int, default=6, help="cells per row (default 6)")
    ap.add_argument("--background", default="#a9bccf",
                    help="sheet colour; mid-tone so white and dark sprites both show")
    args = ap.parse_args()

    if not os.path.isdir(args.folder):
        sys.exit(f"contact_sheet: {args.folder} is not a folder")
    files = sorted(f for f in os.listdir(args.folder) if f.endswith(".svg"))
    if not files:
        sys.exit(f"contact_sheet: no .svg files in {args.folder}")
    montage, convert = shutil.which("montage"), shutil.which("convert")
    if not montage or not convert:
        sys.exit("contact_sheet: ImageMagick's montage and convert not found (apt-get install imagemagick)")
    try:
        renderer = make_renderer(args.renderer)
    except SpriteError as e:
        sys.exit(f"contact_sheet: {e}")

    failed = False
    drawn = 0
    with tempfile.TemporaryDirectory() as tmp:
        # Sprites up to LARGE_UNITS across share small cells; rooms and panels get a row of
        # big cells below, so a background can be judged at a readable size.
        tiles = {"small": [], "large": []}
        for i, name in enumerate(files):
            path = os.path.join(args.folder, name)
            for problem in lint(path):
                print(f"{path}: {problem}", file=sys.stderr)
                failed = True
            try:
                w, h = sprite_size(ET.parse(path).getroot())
            except (SpriteError, ET.ParseError):
                continue                     # lint has said why
            try:
                kind = "large" if max(w, h) >= LARGE_UNITS * 100 else "small"
                cell = args.cell * (LARGE_FACTOR if kind == "large" else 1)
                scale = min(cell / w, (cell if kind == "small" else cell * 2 // 3) / h)
                png = os.path.join(tmp, f"{i:04d}.png")
                renderer.render(path, png, max(1, round(w * scale)), max(1, round(h * scale)))
            except SpriteError as e:
                print(f"{path}: {e}", file=sys.stderr)
                failed = True
                continue
            tiles[kind] += ["-label", f"{name}  {w / 100:g} x {h / 100:g}", png]
            drawn += 1
        if not drawn:
            sys.exit("contact_sheet: nothing could be drawn")
        font = ["-font", FONT] if os.path.exists(FONT) else []
        parts = []
        for kind, factor, columns in (("small", 1, args.columns),
                                      ("large", LARGE_FACTOR, max(1, args.columns // LARGE_FACTOR))):
            if not tiles[kind]:
                continue
            cell = args.cell * factor
            # Big sprites are mostly 3:2 rooms and panels: a square cell would waste a third.
            cell_h = cell if kind == "small" else cell * 2 // 3
            part = os.path.join(tmp, f"{kind}.png")
            title = ["-title", f"{args.folder}  ({renderer.name})"] if not parts else []
            run_tool([montage, "-background", args.background, "-fill", "#3d3047", *font,
                      "-pointsize", "13", *tiles[kind],
                      "-tile", f"{min(columns, len(tiles[kind]) // 3)}x",
                      "-geometry", f"{cell}x{cell_h}>+10+10", *title, part])
            parts.append(part)
        run_tool([convert, "-background", args.background, "-gravity", "center", *parts,
                  "-append", args.output])
    print(f"contact_sheet: {drawn} sprite(s) -> {args.output} ({renderer.name})")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
