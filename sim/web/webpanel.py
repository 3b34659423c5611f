#!/usr/bin/env python3
"""The machine's live screen in a browser, for a run against simulated hardware.

    webpanel.py --root ROOT [--port N] [--address-file FILE]
                [--controller-in FIFO --controller-out FILE]
                [--datalogger-out FILE]

Serves one page on 127.0.0.1 only (port N, or a free port the kernel picks).
The page shows the buffer the simulated framebuffer has on show, as the panel
shows it and turned as the customer sees it (the interface is drawn for a
portrait view on the landscape panel); turns mouse presses, moves and
releases into touch records on the touch FIFO, mapped back through the
touch calibration of the board description; sets the six buttons and the
ten sold-out sensors by writing their GPIO value files; and shows the
simulated controller's slots (asking it with "status" on its command FIFO
and reading its standard output) and the last documents the simulated data
logger received (its printed "rx" lines).

Every file it writes is named by the board description ROOT/var/system.xml
and lies below ROOT; the browser only ever sends a line name from a fixed
list, a touch kind and two numbers. Requests must name the loopback address
as their host, and changes come only as JSON posts, so other web pages the
browser has open cannot drive the machine.

Python's standard library only; nothing of the product depends on it.
"""

import argparse
import collections
import hashlib
import json
import math
import os
import stat
import struct
import sys
import threading
import time
import zlib
import xml.etree.ElementTree as ET
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

HERE = os.path.dirname(os.path.abspath(__file__))
LOOPBACK = "127.0.0.1"

# The page's own files: the only names a request path can select.
STATIC = {
    "/": ("index.html", "text/html; charset=utf-8"),
    "/panel.js": ("panel.js", "text/javascript; charset=utf-8"),
    "/panel.css": ("panel.css", "text/css; charset=utf-8"),
}

# The input lines the page offers, by their names in the board description.
# Both kinds are active low: "0" is a held button or an empty supply.
BUTTON_LINES = ["Button%d" % i for i in range(1, 7)]
SENSOR_LINES = ["SO%d" % i for i in range(1, 11)]

# Input records of a 32-bit ARM system: seconds, microseconds, u16 type,
# u16 code, i32 value, little-endian.
EV_SYN, EV_KEY, EV_ABS = 0, 1, 3
BTN_TOUCH, ABS_X, ABS_Y = 330, 0, 1

# Header of the simulated framebuffer file (little-endian u32 fields).
FB_MAGIC = b"QFBSIM01"
FB_HEADER = struct.Struct("<8s10I")  # magic, header bytes, xres, yres, line,
                                     # virtual yres, y offset, bpp, pans,
                                     # pan step, memory bytes

MAX_BODY = 4096
MAX_DOC_CHARS = 65536
KEPT_DOCS = 8
# The shortest time a press stays down: ui keeps only the touch state of the
# last synchronisation record and looks at it once a frame, so a release
# written right behind its press (a quick click) would hide the press. Long
# enough for a slow frame, shorter than the longest tap.
MIN_PRESS_S = 0.17
STATUS_EVERY_S = 0.3


def tdiv(a, b):
    """Integer division truncating toward zero, as C divides."""
    q = abs(a) // abs(b)
    return q if (a >= 0) == (b >= 0) else -q


def wrap32(v):
    v &= 0xFFFFFFFF
    return v - (1 << 32) if v & 0x80000000 else v


def to_int(text):
    """Decimal text as the board description is read: anything else is 0."""
    try:
        v = int((text or "").strip(), 10)
    except ValueError:
        return 0
    return v if -(1 << 31) <= v < (1 << 31) else 0


class calibration:
    """The touch map of the board description and its inverse.

    Raw coordinates become panel pixels through an affine map in fixed point
    with 12 fraction bits, built from the rotation, the raw ranges and the
    display size exactly as the program builds it; a panel pixel goes back
    to the raw point nearest the exact inverse that maps onto that pixel.
    """

    def __init__(self, rot, xmin, xmax, ymin, ymax, width, height):
        self.m_iW, self.m_iH = width, height
        self.m_aCoef = (0, 0, 0, 0, 0, 0)
        self.m_bValid = False
        if width <= 0 or height <= 0 or xmin == xmax or ymin == ymax:
            return
        theta = rot * math.pi / 180.0
        sn, cs = 4096.0 * math.sin(theta), 4096.0 * math.cos(theta)
        dx, dy = xmax - xmin, ymax - ymin
        xmid, ymid = wrap32(xmin + tdiv(dx, 2)), wrap32(ymin + tdiv(dy, 2))
        a = wrap32(math.trunc(width * cs / dx))
        b = wrap32(-math.trunc(width * sn / dy))
        d = wrap32(math.trunc(height * sn / dx))
        e = wrap32(math.trunc(height * cs / dy))
        c = wrap32((width // 2) * 4096 - (a * xmid + b * ymid))
        f = wrap32((height // 2) * 4096 - (d * xmid + e * ymid))
        self.m_aCoef = (a, b, c, d, e, f)
        self.m_bValid = a * e - b * d != 0
        self.m_iRawX = (min(xmin, xmax), max(xmin, xmax))
        self.m_iRawY = (min(ymin, ymax), max(ymin, ymax))

    def Forward(self, rx, ry):
        a, b, c, d, e, f = self.m_aCoef
        return tdiv(wrap32(a * rx + b * ry + c), 4096), tdiv(wrap32(d * rx + e * ry + f), 4096)

    def Inverse(self, sx, sy):
        """The raw point for panel pixel (sx, sy), or None without a map."""
        if not self.m_bValid:
            return None
        a, b, c, d, e, f = self.m_aCoef
        det = float(a * e - b * d)
        # The centre of the pixel in map units; the map truncates toward zero.
        tx = sx * 4096 + 2048 - c
        ty = sy * 4096 + 2048 - f
        fx = (e * tx - b * ty) / det
        fy = (a * ty - d * tx) / det
        # Raw units per pixel along each axis bound the search around it.
        reach = 2 + int(max(abs(e) + abs(b), abs(a) + abs(d)) * 4096.0 / abs(det)) if det else 2
        reach = min(reach, 24)
        best, best_key = None, None
        bx, by = round(fx), round(fy)
        for ry in range(by - reach, by + reach + 1):
            for rx in range(bx - reach, bx + reach + 1):
                px, py = self.Forward(rx, ry)
                key = (abs(px - sx) + abs(py - sy), (rx - fx) ** 2 + (ry - fy) ** 2)
                if best_key is None or key < best_key:
                    best, best_key = (rx, ry), key
        return best


def encode_event(uType, uCode, iValue, now):
    sec = int(now) & 0xFFFFFFFF
    usec = int((now - int(now)) * 1e6) & 0xFFFFFFFF
    return struct.pack("<IIHHi", sec, usec, uType, uCode, iValue)


def png_rgb(width, height, rows):
    """A PNG of 8-bit RGB rows (each without its filter byte)."""
    def chunk(tag, data):
        return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)
    raw = b"".join(b"\x00" + r for r in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 1)) + chunk(b"IEND", b""))


def under(root, path):
    """The path when it lies below root (after resolving links), else None."""
    real = os.path.realpath(path)
    return real if os.path.commonpath([root, real]) == root and real != root else None


class machine:
    """What the page shows and drives, named by the board description."""

    def __init__(self, args):
        self.m_sRoot = os.path.realpath(args.root)
        self.m_lock = threading.Lock()
        doc = ET.parse(os.path.join(self.m_sRoot, "var", "system.xml")).getroot()

        self.m_sFb = (doc.findtext("settings/fb") or "").strip()
        width = height = 100
        for fb in doc.findall("fblist/fb"):
            if (fb.findtext("name") or "") == "MainLCD":
                w, h = to_int(fb.findtext("xres")), to_int(fb.findtext("yres"))
                if w > 0 and h > 0:
                    width, height = w, h
        self.m_cal = calibration(0, 0, 0, 0, 0, width, height)
        self.m_sTouch = None
        for inp in doc.findall("inputlist/input"):
            if (inp.findtext("name") or "") != "MainTouch" or not (inp.findtext("value") or "").strip():
                continue
            self.m_cal = calibration(*[to_int(inp.findtext(k)) for k in ("rot", "xmin", "xmax", "ymin", "ymax")],
                                     width, height)
            self.m_sTouch = (inp.findtext("value") or "").strip()
        self.m_iTouchFd = -1

        # Input lines: the value files of the board description, rooted as
        # the program roots them, and only those below the root.
        self.m_mapLines = collections.OrderedDict()
        found = {}
        for g in doc.findall("gpiolist/gpio"):
            name, value = (g.findtext("name") or "").strip(), (g.findtext("value") or "").strip()
            if value.startswith("/"):
                found[name] = under(self.m_sRoot, self.m_sRoot + value)
        for name in BUTTON_LINES + SENSOR_LINES:
            self.m_mapLines[name] = found.get(name)

        self.m_sCtlIn, self.m_sCtlOut = args.controller_in, args.controller_out
        self.m_iCtlOff, self.m_sCtlPart, self.m_fLastAsk = 0, "", 0.0
        self.m_status = None
        self.m_aSlots = {}
        self.m_sDlogOut = args.datalogger_out
        self.m_iDlogOff, self.m_sDlogPart = 0, ""
        self.m_docs = collections.deque(maxlen=KEPT_DOCS)
        self.m_iDocCount = 0
        self.m_bDlogConnected = False

        self.m_sDigest, self.m_iVersion, self.m_png, self.m_shown = None, 0, None, None
        self.m_view = (0, 0)
        self.m_sScreenErr = "no picture yet"
        self.m_lastTouch = None
        self.m_fPressAt = 0.0

    # -- screen -----------------------------------------------------------

    def _ReadShown(self):
        """(width, height, line, bytes of the buffer on show) or an error text."""
        if not self.m_sFb:
            return "the board description names no framebuffer"
        try:
            with open(self.m_sFb, "rb") as fh:
                hdr = fh.read(FB_HEADER.size)
                if len(hdr) < FB_HEADER.size or hdr[:8] != FB_MAGIC:
                    return "no picture yet"
                (_, data, w, h, line, virt, yoff, bpp, _, _, _) = FB_HEADER.unpack(hdr)
                if bpp != 32 or not (0 < w <= 16384 and 0 < h <= 16384) or line < 4 * w or yoff + h > virt:
                    return "no picture yet"
                fh.seek(data + yoff * line)
                buf = fh.read(h * line)
        except OSError:
            return "no picture yet"
        if len(buf) < h * line:
            return "no picture yet"
        return w, h, line, buf

    def PollScreen(self):
        shown = self._ReadShown()
        with self.m_lock:
            if isinstance(shown, str):
                self.m_sScreenErr = shown
                return
            self.m_sScreenErr = None
            digest = hashlib.blake2b(shown[3], digest_size=16).digest() + struct.pack("<III", *shown[:3])
            if digest != self.m_sDigest:
                self.m_sDigest, self.m_iVersion, self.m_png = digest, self.m_iVersion + 1, None
                self.m_shown = shown
            self.m_view = (shown[1], shown[0])

    def ScreenPng(self):
        self.PollScreen()
        with self.m_lock:
            if self.m_sScreenErr:
                return None
            if self.m_png is None:
                self.m_png = self._Encode(*self.m_shown)
                self.m_shown = None
            return self.m_png

    @staticmethod
    def _Encode(w, h, line, buf):
        # The panel takes each pixel's colour over black: the stored
        # premultiplied red, green and blue (bytes 2, 1, 0 of each word).
        # Row v of the view is panel column w-1-v, read top to bottom.
        rows = []
        for v in range(w):
            x = w - 1 - v
            row = bytearray(3 * h)
            row[0::3] = buf[4 * x + 2::line][:h]
            row[1::3] = buf[4 * x + 1::line][:h]
            row[2::3] = buf[4 * x::line][:h]
            rows.append(bytes(row))
        return png_rgb(h, w, rows)

    # -- touch ------------------------------------------------------------

    def _TouchFd(self):
        if self.m_iTouchFd >= 0:
            return self.m_iTouchFd
        path = self.m_sTouch and under(self.m_sRoot, self.m_sTouch)
        if not path:
            raise ValueError("the touch device of the board description is not below the root")
        if not os.path.exists(path):
            os.mkfifo(path, 0o666)
        if not stat.S_ISFIFO(os.stat(path).st_mode):
            raise ValueError("the touch device is not a FIFO")
        # Read-write and non-blocking: the open never waits for a reader and
        # a reader that stopped reading cannot hold the server.
        self.m_iTouchFd = os.open(path, os.O_RDWR | os.O_NONBLOCK | os.O_CLOEXEC)
        return self.m_iTouchFd

    def Touch(self, kind, u, v):
        """A press, move or release at view pixel (u, v): the records written."""
        with self.m_lock:
            vw, vh = self.m_view
            if vw <= 0 or vh <= 0:
                vw, vh = self.m_cal.m_iH, self.m_cal.m_iW
            u, v = min(max(u, 0), vw - 1), min(max(v, 0), vh - 1)
            # The view is the panel turned a quarter anticlockwise.
            px, py = vh - 1 - v, u
            if kind == "release":
                held = time.monotonic() - self.m_fPressAt
                if held < MIN_PRESS_S:
                    time.sleep(MIN_PRESS_S - held)
            elif kind == "press":
                self.m_fPressAt = time.monotonic()
            now = time.time()
            if kind == "release":
                recs = [(EV_KEY, BTN_TOUCH, 0), (EV_SYN, 0, 0)]
                raw = None
            else:
                raw = self.m_cal.Inverse(px, py)
                if raw is None:
                    raise ValueError("the board description gives no touch calibration")
                recs = [(EV_ABS, ABS_X, raw[0]), (EV_ABS, ABS_Y, raw[1])]
                if kind == "press":
                    recs.append((EV_KEY, BTN_TOUCH, 1))
                recs.append((EV_SYN, 0, 0))
            data = b"".join(encode_event(t, c, val, now) for t, c, val in recs)
            try:
                n = os.write(self._TouchFd(), data)
            except BlockingIOError:
                raise ValueError("the touch FIFO is full: is ui reading it?")
            if n != len(data):
                raise ValueError("the touch FIFO took only part of the records")
            self.m_lastTouch = {"kind": kind, "view": [u, v], "panel": [px, py], "raw": raw}
            return self.m_lastTouch

    # -- input lines ------------------------------------------------------

    def Lines(self):
        out = []
        for name, path in self.m_mapLines.items():
            value = None
            if path:
                try:
                    with open(path, "rb") as fh:
                        value = fh.read(1).decode("ascii", "replace")
                except OSError:
                    value = None
            out.append({"name": name, "kind": "button" if name in BUTTON_LINES else "sensor",
                        "present": path is not None, "active": value == "0" if value is not None else None})
        return out

    def SetLine(self, name, active):
        path = self.m_mapLines.get(name)
        if not path:
            raise KeyError(name)
        if not stat.S_ISREG(os.stat(path).st_mode):
            raise ValueError("%s is not a plain file" % name)
        # The same file rewritten in place: the program keeps it open and
        # reads it from the start, so it sees one byte, the old or the new.
        fd = os.open(path, os.O_WRONLY | os.O_CLOEXEC | os.O_NOFOLLOW)
        try:
            os.pwrite(fd, b"0" if active else b"1", 0)
            os.ftruncate(fd, 1)
        finally:
            os.close(fd)

    # -- peers ------------------------------------------------------------

    @staticmethod
    def _ReadNew(path, off, part):
        """New complete lines of a growing file: (lines, offset, partial)."""
        if not path:
            return [], off, part
        try:
            with open(path, "rb") as fh:
                size = os.fstat(fh.fileno()).st_size
                if size < off:
                    off, part = 0, ""
                fh.seek(off)
                data = fh.read(min(size - off, 1 << 22))
        except OSError:
            return [], off, part
        off += len(data)
        text = part + data.decode("utf-8", "replace")
        lines = text.split("\n")
        return lines[:-1], off, lines[-1]

    def PollController(self):
        now = time.monotonic()
        if self.m_sCtlIn and now - self.m_fLastAsk >= STATUS_EVERY_S:
            self.m_fLastAsk = now
            try:
                fd = os.open(self.m_sCtlIn, os.O_WRONLY | os.O_NONBLOCK | os.O_CLOEXEC)
                try:
                    os.write(fd, b"status\n")
                finally:
                    os.close(fd)
            except OSError:
                pass
        lines, self.m_iCtlOff, self.m_sCtlPart = self._ReadNew(self.m_sCtlOut, self.m_iCtlOff, self.m_sCtlPart)
        for line in lines:
            words = line.strip().split()
            if len(words) >= 4 and words[:2] == ["ctlsim:", "status"]:
                self.m_status = {"word": words[2], "ready": words[3] == "ready=1"}
            elif len(words) >= 3 and words[:2] == ["ctlsim:", "slot"]:
                slot = {"slot": to_int(words[2])}
                for w in words[3:]:
                    k, _, val = w.partition("=")
                    slot[k] = val
                self.m_aSlots[slot["slot"]] = slot

    def PollDatalogger(self):
        lines, self.m_iDlogOff, self.m_sDlogPart = self._ReadNew(self.m_sDlogOut, self.m_iDlogOff, self.m_sDlogPart)
        for line in lines:
            line = line.rstrip("\r")
            if line in ("connected", "disconnected"):
                self.m_bDlogConnected = line == "connected"
            elif line.startswith("rx "):
                self.m_iDocCount += 1
                self.m_docs.append({"n": self.m_iDocCount, "text": unescape(line[3:])[:MAX_DOC_CHARS]})

    def State(self, iSeenDocs):
        """Everything the page shows; the documents only when it has not seen them."""
        self.PollScreen()
        lines = self.Lines()
        with self.m_lock:
            self.PollController()
            self.PollDatalogger()
            return {
                "screen": {"version": self.m_iVersion, "error": self.m_sScreenErr,
                           "width": self.m_view[0], "height": self.m_view[1]},
                "touch": {"calibrated": self.m_cal.m_bValid, "last": self.m_lastTouch},
                "lines": lines,
                "controller": {"known": self.m_sCtlOut is not None, "status": self.m_status,
                               "slots": [self.m_aSlots[k] for k in sorted(self.m_aSlots)]},
                "datalogger": {"known": self.m_sDlogOut is not None, "connected": self.m_bDlogConnected,
                               "count": self.m_iDocCount,
                               "docs": list(self.m_docs) if iSeenDocs != self.m_iDocCount else None},
            }


def unescape(text):
    """The data logger's printed form back to the text: "\\n" and "\\\\"."""
    out, i = [], 0
    while i < len(text):
        ch = text[i]
        if ch == "\\" and i + 1 < len(text):
            nxt = text[i + 1]
            out.append("\n" if nxt == "n" else nxt)
            i += 2
        else:
            out.append(ch)
            i += 1
    return "".join(out)


class handler(BaseHTTPRequestHandler):
    server_version = "webpanel"
    protocol_version = "HTTP/1.0"

    def log_message(self, fmt, *args):  # requests are not logged
        pass

    def _HostOk(self):
        host = (self.headers.get("Host") or "").strip().lower()
        port = self.server.server_address[1]
        return host in ("%s:%d" % (LOOPBACK, port), "localhost:%d" % port)

    def _Send(self, code, body, ctype, extra=None):
        self.send_response(code)
        self.send_header("Content-Type", ctype)
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Cache-Control", "no-store")
        self.send_header("X-Content-Type-Options", "nosniff")
        for k, v in (extra or {}).items():
            self.send_header(k, v)
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(body)

    def _Json(self, code, obj):
        self._Send(code, json.dumps(obj).encode("utf-8"), "application/json")

    def do_GET(self):
        if not self._HostOk():
            return self._Json(403, {"error": "host"})
        path = self.path.split("?", 1)[0]
        mach = self.server.m_machine
        if path in STATIC:
            name, ctype = STATIC[path]
            with open(os.path.join(HERE, name), "rb") as fh:
                return self._Send(200, fh.read(), ctype)
        if path == "/screen.png":
            png = mach.ScreenPng()
            if png is None:
                return self._Json(404, {"error": "no picture yet"})
            return self._Send(200, png, "image/png")
        if path == "/api/state":
            query = self.path.partition("?")[2]
            seen = -1
            if query.startswith("seen=") and query[5:].isdigit() and len(query) < 16:
                seen = int(query[5:])
            return self._Json(200, mach.State(seen))
        return self._Json(404, {"error": "not found"})

    def do_POST(self):
        if not self._HostOk():
            return self._Json(403, {"error": "host"})
        # Only JSON posts: a plain form or a cross-site request cannot send
        # one without asking first, and that is never answered here.
        if (self.headers.get("Content-Type") or "").split(";")[0].strip() != "application/json":
            return self._Json(415, {"error": "JSON only"})
        try:
            length = int(self.headers.get("Content-Length") or "-1")
        except ValueError:
            length = -1
        if not 0 <= length <= MAX_BODY:
            return self._Json(413, {"error": "body"})
        try:
            req = json.loads(self.rfile.read(length).decode("utf-8"))
        except (ValueError, UnicodeDecodeError):
            return self._Json(400, {"error": "not JSON"})
        if not isinstance(req, dict):
            return self._Json(400, {"error": "not an object"})
        path = self.path.split("?", 1)[0]
        mach = self.server.m_machine
        try:
            if path == "/api/touch":
                kind, u, v = req.get("kind"), req.get("x"), req.get("y")
                if kind not in ("press", "move", "release") or not all(
                        isinstance(n, int) and not isinstance(n, bool) for n in (u, v)):
                    return self._Json(400, {"error": "touch wants kind press|move|release and integer x, y"})
                return self._Json(200, mach.Touch(kind, u, v))
            if path == "/api/line":
                name, active = req.get("name"), req.get("active")
                if not isinstance(name, str) or not isinstance(active, bool):
                    return self._Json(400, {"error": "line wants a name and active true|false"})
                try:
                    mach.SetLine(name, active)
                except KeyError:
                    return self._Json(404, {"error": "no such line"})
                return self._Json(200, {"name": name, "active": active})
        except (OSError, ValueError) as err:
            return self._Json(409, {"error": str(err)})
        return self._Json(404, {"error": "not found"})


class server(ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = False


def main(argv):
    ap = argparse.ArgumentParser(description="The machine's live screen in a browser (loopback only).")
    ap.add_argument("--root", required=True, help="the machine root laid out by sim/machine/layout.sh")
    ap.add_argument("--port", type=int, default=0, help="port on 127.0.0.1 (0: a free one)")
    ap.add_argument("--address-file", help="written with the page's address once it listens")
    ap.add_argument("--controller-in", help="the simulated controller's command FIFO")
    ap.add_argument("--controller-out", help="the simulated controller's standard output")
    ap.add_argument("--datalogger-out", help="the simulated data logger's standard output")
    args = ap.parse_args(argv)
    if not 0 <= args.port <= 65535:
        ap.error("port out of range")
    try:
        mach = machine(args)
    except (OSError, ET.ParseError) as err:
        print("webpanel: cannot read the board description: %s" % err, file=sys.stderr)
        return 1
    httpd = server((LOOPBACK, args.port), handler)
    httpd.m_machine = mach
    url = "http://%s:%d/" % (LOOPBACK, httpd.server_address[1])
    if args.address_file:
        tmp = args.address_file + ".tmp"
        with open(tmp, "w") as fh:
            fh.write(url + "\n")
        os.replace(tmp, args.address_file)
    print("webpanel: %s" % url, flush=True)
    try:
        httpd.serve_forever(poll_interval=0.2)
    except KeyboardInterrupt:
        pass
    httpd.server_close()
    return 0


def on_term(*_):
    raise KeyboardInterrupt()


if __name__ == "__main__":
    import signal
    signal.signal(signal.SIGTERM, on_term)
    sys.exit(main(sys.argv[1:]))
