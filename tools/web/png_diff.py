#!/usr/bin/env python3
"""How far two PNG pictures of the same size differ: png_diff.py A.png B.png [--max-mean M]
[--max-share S]. Prints the mean absolute difference per channel (0-255) and the share of pixels
where a channel differs by more than 32; exits 1 when either is above its limit, 2 on bad input.
Reads 8-bit RGB and RGBA PNGs without interlacing (what SDL writes), with only the standard
library."""
import argparse
import struct
import sys
import zlib


def read_png(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(f"{path} is not a PNG file")
    pos, idat, w = 8, b"", None
    while pos < len(data):
        n, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + n]
        pos += 12 + n
        if kind == b"IHDR":
            w, h, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or colour not in (2, 6) or interlace:
                raise ValueError(f"{path}: only 8-bit RGB or RGBA without interlacing is read")
            bpp = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            break
    if w is None:
        raise ValueError(f"{path} has no header")
    raw = zlib.decompress(idat)
    stride = w * bpp
    rows, prev = [], bytearray(stride)
    for y in range(h):
        ft = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            if ft == 1:
                line[i] = (line[i] + a) & 255
            elif ft == 2:
                line[i] = (line[i] + b) & 255
            elif ft == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif ft == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(line)
        prev = line
    # RGB of every pixel, as one flat array.
    out = bytearray()
    for line in rows:
        if bpp == 3:
            out += line
        else:
            for i in range(0, len(line), 4):
                out += line[i:i + 3]
    return w, h, out


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("a")
    ap.add_argument("b")
    ap.add_argument("--max-mean", type=float)
    ap.add_argument("--max-share", type=float)
    args = ap.parse_args()
    try:
        wa, ha, pa = read_png(args.a)
        wb, hb, pb = read_png(args.b)
    except (OSError, ValueError, zlib.error) as e:
        print(f"png_diff: {e}", file=sys.stderr)
        return 2
    if (wa, ha) != (wb, hb):
        print(f"png_diff: sizes differ: {wa}x{ha} and {wb}x{hb}", file=sys.stderr)
        return 2
    total, far = 0, 0
    for i in range(0, len(pa), 3):
        d = (abs(pa[i] - pb[i]), abs(pa[i + 1] - pb[i + 1]), abs(pa[i + 2] - pb[i + 2]))
        total += d[0] + d[1] + d[2]
        if max(d) > 32:
            far += 1
    mean = total / len(pa)
    share = far / (wa * ha)
    print(f"mean difference {mean:.2f}/255 per channel, {share * 100:.2f}% of pixels differ by more than 32")
    bad = (args.max_mean is not None and mean > args.max_mean) or (args.max_share is not None and share > args.max_share)
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
