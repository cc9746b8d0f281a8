#!/usr/bin/env python3
"""A small promotion server for trying the cross-promotion popup on this machine.

It answers the game's three requests on the loopback address:

  /qorvex-ads/api/getAdImg?id=11     a picture (PNG, drawn here, or --image FILE)
  /qorvex-ads/api/getAdPs?id=11      the promoted app's store link (--link)
  /qorvex-ads/api/getAdStatus?id=11  the switch, "true" unless --status says otherwise

  python3 tools/promo_server.py --port 8765
  ./play.sh --promo-url http://127.0.0.1:8765

--port 0 takes a free port; --port-file writes the port there once the server listens (test
scripts wait for it). Python's standard library only.
"""
import argparse
import http.server
import os
import struct
import sys
import urllib.parse
import zlib

IMG_PATH = "/qorvex-ads/api/getAdImg"
LINK_PATH = "/qorvex-ads/api/getAdPs"
STATUS_PATH = "/qorvex-ads/api/getAdStatus"


def png(width, height, pixel):
    """Encodes an RGB picture; pixel(x, y) gives (r, g, b)."""
    rows = bytearray()
    for y in range(height):
        rows.append(0)  # no filter
        for x in range(width):
            rows.extend(pixel(x, y))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b"")


def demo_picture(width=440, height=290):
    """A sunny hill with a little house: the kind of picture a maker promotes a game with."""
    sky_top, sky_low = (120, 190, 235), (205, 235, 250)
    sun, sun_c, sun_r = (255, 209, 102), (330, 70), 40
    hill = (120, 200, 140)
    wall, roof, door = (247, 201, 143), (214, 96, 77), (120, 80, 60)
    outline = (61, 48, 71)

    def pixel(x, y):
        t = y / height
        colour = tuple(int(a + (b - a) * t) for a, b in zip(sky_top, sky_low))
        d2 = (x - sun_c[0]) ** 2 + (y - sun_c[1]) ** 2
        if d2 <= sun_r ** 2:
            colour = outline if d2 >= (sun_r - 3) ** 2 else sun
        hill_y = 200 + int(30 * ((x - 220) / 220.0) ** 2)
        if y >= hill_y:
            colour = outline if y < hill_y + 3 else hill
        # The house: a wall, a roof and a door.
        if 120 <= x < 220 and 150 <= y < 215:
            edge = x < 123 or x >= 217 or y < 153 or y >= 212
            colour = outline if edge else wall
            if 158 <= x < 182 and 178 <= y < 212:
                colour = door
        half = 60 - abs(x - 170)
        if half >= 0 and 100 + (60 - half) * 50 // 60 <= y < 152 and 110 <= x < 230:
            colour = roof
        return colour

    return png(width, height, pixel)


def make_handler(picture, link, status):
    class Handler(http.server.BaseHTTPRequestHandler):
        server_version = "TidyHomePromo/1.0"

        def do_GET(self):
            url = urllib.parse.urlsplit(self.path)
            query = urllib.parse.parse_qs(url.query)
            if query.get("id") != ["11"]:
                return self.answer(404, b"unknown promotion", "text/plain")
            if url.path == IMG_PATH:
                return self.answer(200, picture, "image/png")
            if url.path == LINK_PATH:
                return self.answer(200, link.encode("utf-8"), "text/plain; charset=utf-8")
            if url.path == STATUS_PATH:
                return self.answer(200, status.encode("utf-8"), "text/plain; charset=utf-8")
            return self.answer(404, b"not here", "text/plain")

        def answer(self, code, body, kind):
            self.send_response(code)
            self.send_header("Content-Type", kind)
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)

        def log_message(self, fmt, *args):
            sys.stderr.write("promo server: %s\n" % (fmt % args))

    return Handler


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--host", default="127.0.0.1", help="address to listen on (default 127.0.0.1)")
    p.add_argument("--port", type=int, default=8765, help="port, 0 for a free one (default 8765)")
    p.add_argument("--port-file", help="write the port here once listening")
    p.add_argument("--link", default="market://details?id=com.qorvex.bubblepop", help="the promoted app's store link")
    p.add_argument("--status", default="true", help="the promotion switch text (default true)")
    p.add_argument("--image", help="a picture file to serve instead of the drawn one")
    args = p.parse_args()

    if args.image:
        with open(args.image, "rb") as f:
            picture = f.read()
    else:
        picture = demo_picture()

    server = http.server.ThreadingHTTPServer((args.host, args.port), make_handler(picture, args.link, args.status))
    port = server.server_address[1]
    if args.port_file:
        tmp = args.port_file + ".tmp"
        with open(tmp, "w") as f:
            f.write("%d\n" % port)
        os.replace(tmp, args.port_file)
    print("promo server: http://%s:%d" % (args.host, port), flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    finally:
        server.server_close()


if __name__ == "__main__":
    main()
