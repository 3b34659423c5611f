#!/usr/bin/env python3
"""The live-screen web page, driven in headless Chromium as a person would.

    webpanel_test.py BIN_DIR TEST_NAME

Runs one case (CTest runs each as its own test) and exits 0 when it passes,
77 when it was skipped (Chromium cannot start here, or what it needs is not
built yet), 1 when it failed. Every case lays out its own machine root in a
temporary directory and uses peer socket names of its own.
"""

import os
import re
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import time
import unittest
import urllib.error
import urllib.parse
import urllib.request
import zlib

SRC = os.path.realpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", ".."))
sys.path.insert(0, os.path.join(SRC, "sim", "web"))
import webpanel  # noqa: E402

BIN = None
W, H, LINE = 1024, 768, 4096
WAIT_S = 20

# Where the pour case presses, in pixels of the page's picture (portrait,
# 768 x 1024), from the layouts of the sample machine's ui.xml: the first
# brand button, then the third size button.
BRAND_AT = (150, 300)
SIZE_AT = (328, 900)
OTHER_SIZE_AT = (104, 900)  # the smallest size, on the same bar


def wait_for(what, fn, timeout=WAIT_S):
    end = time.monotonic() + timeout
    while True:
        got = fn()
        if got:
            return got
        if time.monotonic() > end:
            raise AssertionError("timed out waiting for " + what)
        time.sleep(0.05)


def fb_file(path, colours, yoffset=0):
    """A simulated framebuffer of three buffers; colours(buffer, x, y) -> ARGB word."""
    hdr = bytearray(4096)
    struct.pack_into("<8s10I", hdr, 0, b"QFBSIM01", 4096, W, H, LINE, 3 * H, yoffset, 32, 0, 1, 3 * H * LINE)
    with open(path, "wb") as fh:
        fh.write(hdr)
        for b in range(3):
            for y in range(H):
                fh.write(row_bytes(colours, b, y))


def row_bytes(colours, b, y):
    # Colours change only at multiples of 64 pixels, so a row is built in runs.
    return b"".join(struct.pack("<I", colours(b, x, y)) * 64 for x in range(0, W, 64))


def set_yoffset(path, yoffset):
    with open(path, "r+b") as fh:
        fh.seek(28)
        fh.write(struct.pack("<I", yoffset))


def read_png(data):
    """8-bit RGB or RGBA PNG bytes -> (width, height, channels, rows of bytes)."""
    assert data[:8] == b"\x89PNG\r\n\x1a\n"
    pos, idat, width = 8, b"", 0
    while pos < len(data):
        n, tag = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + n]
        if tag == b"IHDR":
            width, height, depth, ctype = struct.unpack(">IIBB", body[:10])
            assert depth == 8 and ctype in (2, 6)
            ch = 3 if ctype == 2 else 4
        elif tag == b"IDAT":
            idat += body
        pos += 12 + n
    raw = zlib.decompress(idat)
    stride = width * ch
    rows, prev = [], bytearray(stride)
    for y in range(height):
        f = raw[y * (stride + 1)]
        cur = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        if f == 1:
            for i in range(ch, stride):
                cur[i] = (cur[i] + cur[i - ch]) & 255
        elif f == 2:
            for i in range(stride):
                cur[i] = (cur[i] + prev[i]) & 255
        elif f == 3:
            for i in range(stride):
                cur[i] = (cur[i] + ((cur[i - ch] if i >= ch else 0) + prev[i]) // 2) & 255
        elif f == 4:
            for i in range(stride):
                a = cur[i - ch] if i >= ch else 0
                b, c = prev[i], prev[i - ch] if i >= ch else 0
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                cur[i] = (cur[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(cur))
        prev = cur
    return width, height, ch, rows


def records(data):
    return [struct.unpack("<IIHHi", data[i:i + 16])[2:] for i in range(0, len(data) - 15, 16)]


class browser:
    """Headless Chromium through Debian's chromedriver; skips where it cannot start."""

    def __init__(self, work):
        try:
            from selenium import webdriver
            from selenium.webdriver.chrome.service import Service
        except ImportError as err:
            raise unittest.SkipTest("python3-selenium is not installed: %s" % err)
        for exe in ("/usr/bin/chromium", "/usr/bin/chromedriver"):
            if not os.access(exe, os.X_OK):
                raise unittest.SkipTest("%s is not installed" % exe)
        opts = webdriver.ChromeOptions()
        opts.binary_location = "/usr/bin/chromium"
        for a in ("--headless=new", "--no-sandbox", "--disable-dev-shm-usage", "--disable-gpu",
                  "--window-size=1500,1200", "--user-data-dir=" + os.path.join(work, "chrome")):
            opts.add_argument(a)
        try:
            self.d = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=opts)
        except Exception as err:  # any failure to start means no browser here
            first = (str(err).strip().splitlines() or [type(err).__name__])[0]
            raise unittest.SkipTest("Chromium cannot start here: %s" % first)
        self.d.set_page_load_timeout(WAIT_S)

    def quit(self):
        self.d.quit()

    def js(self, script, *args):
        return self.d.execute_script(script, *args)

    def picture_ready(self, version=None):
        return self.js("const i = document.getElementById('screen');"
                       "return i.complete && i.naturalWidth > 0 && i.dataset.shown !== undefined"
                       " && (arguments[0] === null || i.dataset.shown === String(arguments[0]));", version)

    def pixels(self, points):
        """Colours of the picture as the browser decoded it, at view pixels."""
        return self.js("""
            const i = document.getElementById('screen');
            const c = document.createElement('canvas');
            c.width = i.naturalWidth; c.height = i.naturalHeight;
            const g = c.getContext('2d');
            g.drawImage(i, 0, 0);
            return arguments[0].map(p => Array.from(g.getImageData(p[0], p[1], 1, 1).data.slice(0, 3)));
            """, [list(p) for p in points])

    def offset(self, u, v):
        """The offset from the picture's centre of view pixel (u, v)'s centre."""
        r = self.js("const i = document.getElementById('screen'); const r = i.getBoundingClientRect();"
                    "return [r.width, r.height, i.naturalWidth, i.naturalHeight];")
        return (int(round((u + 0.5) * r[0] / r[2] - r[0] / 2)), int(round((v + 0.5) * r[1] / r[3] - r[1] / 2)))

    def actions(self):
        from selenium.webdriver.common.action_chains import ActionChains
        return ActionChains(self.d)

    def screen(self):
        from selenium.webdriver.common.by import By
        return self.d.find_element(By.ID, "screen")

    def click_at(self, u, v):
        dx, dy = self.offset(u, v)
        self.actions().move_to_element_with_offset(self.screen(), dx, dy).click().perform()

    def click(self, css):
        from selenium.webdriver.common.by import By
        self.d.find_element(By.CSS_SELECTOR, css).click()

    def text(self, element_id):
        return self.js("return document.getElementById(arguments[0]).textContent;", element_id)


class WebPanel(unittest.TestCase):

    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="webpanel-")
        self.procs = []
        self.b = None

    def tearDown(self):
        if self.b:
            self.b.quit()
        for p in reversed(self.procs):
            if p.poll() is None:
                p.terminate()
                try:
                    p.wait(15)
                except subprocess.TimeoutExpired:
                    os.killpg(p.pid, signal.SIGKILL)
                    p.wait()
        subprocess.run(["rm", "-rf", self.work])

    def start(self, argv, **kw):
        p = subprocess.Popen(argv, start_new_session=True, **kw)
        self.procs.append(p)
        return p

    def lay_out(self, calibration=None):
        root = os.path.join(self.work, "root")
        subprocess.run([os.path.join(SRC, "sim", "machine", "layout.sh"), root], check=True)
        if calibration:
            desc = os.path.join(root, "var", "system.xml")
            with open(desc) as fh:
                text = fh.read()
            old = "<rot>0</rot>\n      <xmin>0</xmin>\n      <xmax>1024</xmax>\n      <ymin>0</ymin>\n      <ymax>768</ymax>"
            self.assertIn(old, text)
            new = "<rot>%d</rot>\n      <xmin>%d</xmin>\n      <xmax>%d</xmax>\n      <ymin>%d</ymin>\n      <ymax>%d</ymax>" % calibration
            with open(desc, "w") as fh:
                fh.write(text.replace(old, new))
        return root

    def get(self, url, headers=None):
        req = urllib.request.Request(url, headers=headers or {})
        try:
            with urllib.request.urlopen(req, timeout=10) as r:
                return r.status, r.read()
        except urllib.error.HTTPError as err:
            return err.code, err.read()

    def post(self, url, body, ctype="application/json"):
        req = urllib.request.Request(url, data=body, headers={"Content-Type": ctype}, method="POST")
        try:
            with urllib.request.urlopen(req, timeout=10) as r:
                return r.status
        except urllib.error.HTTPError as err:
            return err.code

    # -- the page against the simulators, without the program --------------

    def start_page_on_sims(self):
        """Root with a turned calibration, own framebuffer file, ctlsim, dlogpeer, server."""
        self.cal = (180, 0, 4095, 0, 4095)
        root = self.root = self.lay_out(self.cal)
        self.fb = os.path.join(root, "dev", "fb0")
        self.touch = os.path.join(root, "dev", "input", "event0")
        os.mkfifo(self.touch)
        self.touch_fd = os.open(self.touch, os.O_RDONLY | os.O_NONBLOCK)
        self.addCleanup(os.close, self.touch_fd)

        ctl_in, ctl_out = os.path.join(self.work, "ctlsim.in"), os.path.join(self.work, "ctlsim.out")
        os.mkfifo(ctl_in)
        ctl_fd = os.open(ctl_in, os.O_RDWR)
        self.addCleanup(os.close, ctl_fd)
        with open(ctl_out, "wb") as out:
            self.start([os.path.join(BIN, "ctlsim"), "--link", os.path.join(root, "dev", "ttymxc1")],
                       stdin=ctl_fd, stdout=out, stderr=subprocess.DEVNULL)
        self.dlog_name = "Quorlo_DataLog_web%d" % os.getpid()
        dlog_out = os.path.join(self.work, "dlogpeer.out")
        with open(dlog_out, "wb") as out:
            self.dlog = self.start([os.path.join(BIN, "dlogpeer"), "--name", self.dlog_name],
                                   stdin=subprocess.PIPE, stdout=out)
        wait_for("the controller's link", lambda: os.path.islink(os.path.join(root, "dev", "ttymxc1")))
        return self.start_server(root, ctl_in, ctl_out, dlog_out)

    def start_server(self, root, ctl_in=None, ctl_out=None, dlog_out=None):
        addr = os.path.join(self.work, "web.address")
        argv = [sys.executable, os.path.join(SRC, "sim", "web", "webpanel.py"), "--root", root, "--address-file", addr]
        for opt, val in (("--controller-in", ctl_in), ("--controller-out", ctl_out), ("--datalogger-out", dlog_out)):
            if val:
                argv += [opt, val]
        self.start(argv)
        wait_for("the page's address", lambda: os.path.exists(addr))
        with open(addr) as fh:
            return fh.read().strip()

    def read_touch(self, until):
        """Records from the touch FIFO up to and including the first `until` record."""
        got = b""
        def ready():
            nonlocal got
            try:
                got += os.read(self.touch_fd, 4096)
            except BlockingIOError:
                pass
            return until in records(got)
        wait_for("touch records", ready)
        return records(got)

    def test_page_drives_the_simulated_machine(self):
        url = self.start_page_on_sims()
        # Buffer 0: four quadrants of the panel in four colours (one of them
        # half transparent: the panel shows the stored colour over black);
        # buffer 1 one colour.
        quad = {(0, 0): 0xFF2040C0, (1, 0): 0xFFE0A010, (0, 1): 0x80406000, (1, 1): 0xFF10C060}
        fb_file(self.fb, lambda b, x, y: quad[(x >= W // 2, y >= H // 2)] if b == 0 else 0xFF808080)
        self.b = browser(self.work)
        self.b.d.get(url)
        wait_for("the picture", lambda: self.b.picture_ready())
        self.assertEqual([768, 1024], self.b.js("const i = document.getElementById('screen');"
                                                "return [i.naturalWidth, i.naturalHeight];"))
        # The picture is the panel turned a quarter anticlockwise: the top of
        # the view is the panel's right edge, its left the panel's top.
        views = [(100, 100), (700, 100), (100, 900), (700, 900)]
        expect = [quad[(1, 0)], quad[(1, 1)], quad[(0, 0)], quad[(0, 1)]]
        self.assertEqual([[(c >> 16) & 255, (c >> 8) & 255, c & 255] for c in expect], self.b.pixels(views))

        # Panning to buffer 1 reaches the page on its own.
        set_yoffset(self.fb, H)
        wait_for("the panned picture", lambda: self.b.pixels([(10, 10)]) == [[128, 128, 128]])

        # A click: press and release records at raw coordinates that the
        # board's calibration maps onto the panel pixel under the mouse.
        cal = webpanel.calibration(*self.cal, W, H)
        self.b.click_at(200, 300)
        recs = self.read_touch((1, 330, 0))
        self.assertEqual([3, 3, 1, 0, 1, 0], [r[0] for r in recs])
        self.assertEqual([(3, 0), (3, 1), (1, 330), (0, 0), (1, 330), (0, 0)], [r[:2] for r in recs])
        self.assertEqual([1, 0], [recs[2][2], recs[4][2]])
        raw = (recs[0][2], recs[1][2])
        wait_for("the touch line", lambda: self.b.js("return document.getElementById('touchinfo').dataset.kind;")
                 == "release")
        panel = tuple(int(n) for n in self.b.js("return document.getElementById('touchinfo').dataset.panel;")
                      .split(","))
        self.assertEqual(panel, cal.Forward(*raw))
        view = (panel[1], W - 1 - panel[0])
        self.assertLessEqual(abs(view[0] - 200) + abs(view[1] - 300), 2, view)
        self.assertTrue(0 <= raw[0] <= 4095 and 0 <= raw[1] <= 4095, raw)

        # A drag: press, moves, release.
        dx, dy = self.b.offset(400, 500)
        (self.b.actions().move_to_element_with_offset(self.b.screen(), dx, dy).click_and_hold()
         .move_by_offset(30, 0).move_by_offset(30, 40).release().perform())
        recs = self.read_touch((1, 330, 0))
        kinds = [r[:2] for r in recs]
        self.assertEqual((1, 330), kinds[2])
        self.assertGreaterEqual(kinds.count((3, 0)), 2)
        self.assertEqual([(1, 330), (0, 0)], kinds[-2:])

        # The toggles write the lines' value files: active is "0".
        for name, gpio in (("SO3", 62), ("Button2", 71)):
            value = os.path.join(self.root, "sys", "class", "gpio", "gpio%d" % gpio, "value")
            self.b.click('button[data-name="%s"]' % name)
            wait_for(name + " active", lambda: open(value, "rb").read() == b"0")
            wait_for(name + " shown active", lambda: self.b.js(
                "return document.querySelector(arguments[0]).getAttribute('aria-pressed');",
                'button[data-name="%s"]' % name) == "true")
            self.b.click('button[data-name="%s"]' % name)
            wait_for(name + " idle", lambda: open(value, "rb").read() == b"1")

        # The controller's four slots as the simulator reports them.
        wait_for("the controller's slots", lambda: self.b.js(
            "return document.querySelectorAll('#slots tbody tr').length;") == 4)
        self.assertIn("status 0000000", self.b.text("ctlstatus"))

        # A document sent to the simulated data logger shows up in full.
        doc = '<?xml version="1.0"?>\n<dispstatus><modename>boot</modename></dispstatus>'
        s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        s.connect("\0" + self.dlog_name)
        s.sendall(doc.encode() + b"\0")
        self.addCleanup(s.close)
        wait_for("the logged document", lambda: self.b.js(
            "const d = document.querySelector('#docs details'); return d && d.querySelector('pre').textContent;")
            == doc)
        self.assertEqual("#1 dispstatus", self.b.js("return document.querySelector('#docs summary').textContent;"))

    def test_page_fits_a_narrow_window(self):
        # In a window 800 pixels wide the side panel goes below the screen
        # and nothing runs off to the side; a wide window keeps it beside.
        url = self.start_page_on_sims()
        fb_file(self.fb, lambda b, x, y: 0xFF2040C0)
        self.b = browser(self.work)
        layout = ("const s = document.getElementById('side').getBoundingClientRect();"
                  "const f = document.getElementById('screenbox').getBoundingClientRect();"
                  "const e = document.documentElement;"
                  "return {inner: window.innerWidth, client: e.clientWidth, scroll: e.scrollWidth,"
                  " side: [s.left, s.top, s.right], screen: [f.right, f.bottom]};")
        for width in (800, 1500):
            self.b.d.set_window_size(width, 1000)
            self.b.d.get(url)
            wait_for("the picture", lambda: self.b.picture_ready())
            wait_for("the controller's slots", lambda: self.b.js(
                "return document.querySelectorAll('#slots tbody tr').length;") == 4)
            got = self.b.js(layout)
            self.assertLessEqual(got["inner"], width, got)
            self.assertLessEqual(got["scroll"], got["client"], got)
            self.assertLessEqual(got["side"][2], got["client"], got)
            if width == 800:
                self.assertGreaterEqual(got["side"][1], got["screen"][1], got)
            else:
                self.assertGreaterEqual(got["side"][0], got["screen"][0], got)
                self.assertLess(got["side"][1], got["screen"][1], got)

    def test_refuses_what_does_not_come_from_the_page(self):
        root = self.lay_out()
        url = self.start_server(root)
        self.assertEqual("127.0.0.1", urllib.parse.urlsplit(url).hostname)
        port = urllib.parse.urlsplit(url).port
        self.assertEqual(200, self.get(url)[0])
        # Another host name (a page that rebinds a name to the loopback).
        self.assertEqual(403, self.get(url + "api/state", {"Host": "example.com:%d" % port})[0])
        # No other interface answers.
        with socket.socket() as s:
            s.settimeout(2)
            other = [a for a in ("127.0.0.2",) if s.connect_ex((a, port)) == 0]
        self.assertEqual([], other)
        value = os.path.join(root, "sys", "class", "gpio", "gpio62", "value")
        for body, ctype, code in (
                (b'{"name": "SO3", "active": true}', "application/x-www-form-urlencoded", 415),
                (b'{"name": "../../../etc/passwd", "active": true}', "application/json", 404),
                (b'{"name": "LCDEn", "active": true}', "application/json", 404),
                (b'{"name": "SO3", "active": 1}', "application/json", 400),
                (b'{"kind": "press", "x": "1", "y": 2}', "application/json", 400),
                (b'[1, 2]', "application/json", 400)):
            path = "api/touch" if b"kind" in body else "api/line"
            self.assertEqual(code, self.post(url + path, body, ctype), body)
        self.assertEqual(b"1", open(value, "rb").read())
        self.assertEqual(404, self.get(url + "../var/system.xml")[0])
        self.assertEqual(404, self.get(url + "webpanel.py")[0])

    def test_calibration_matches_the_touch_map(self):
        # The map's coefficients for known calibrations, then the way back:
        # every panel pixel reached by the raw range maps back onto itself.
        for cal, size, coef in (
                ((0, 0, 4095, 0, 4095), (800, 480), (800, 0, 800, 0, 480, 480)),
                ((180, 0, 4095, 0, 4095), (800, 480), (-800, 0, 3276000, 0, -480, 1965600))):
            self.assertEqual(coef, webpanel.calibration(*cal, *size).m_aCoef)
        self.assertEqual((799, 479), webpanel.calibration(180, 0, 4095, 0, 4095, 800, 480).Forward(0, 0))
        for cal in ((0, 0, 1024, 0, 768), (90, 0, 4095, 0, 4095), (270, 200, 3900, 150, 3950), (0, 4000, 100, 0, 4095)):
            c = webpanel.calibration(*cal, W, H)
            for p in ((0, 0), (W - 1, H - 1), (1, H - 2), (517, 33), (W // 2, H // 2)):
                self.assertEqual(p, c.Forward(*c.Inverse(*p)), (cal, p))
        self.assertIsNone(webpanel.calibration(0, 5, 5, 0, 768, W, H).Inverse(10, 10))

    # -- the program itself, as scripts/run starts it -------------------------

    def start_run(self):
        """scripts/run with the programs of this build; (page address, machine root)."""
        env = dict(os.environ, QUORLO_RUN_BIN=BIN, TMPDIR=self.work)
        log = open(os.path.join(self.work, "run.log"), "w+")
        self.addCleanup(log.close)
        self.start([os.path.join(SRC, "scripts", "run")], stdin=subprocess.DEVNULL, stdout=log,
                   stderr=subprocess.STDOUT, env=env)

        def printed():
            log.seek(0)
            text = log.read()
            if "In a browser:" in text and "Sample machine in " in text:
                return text
            return None
        text = wait_for("scripts/run's address line", printed, 60)
        url = text.split("In a browser:", 1)[1].split()[0]
        root = text.split("Sample machine in ", 1)[1].split(",", 1)[0]
        self.assertTrue(url.startswith("http://127.0.0.1:"), url)
        return url, root

    def test_run_shows_the_program_screen(self):
        url, root = self.start_run()
        self.b = browser(self.work)
        self.b.d.get(url)
        wait_for("the picture", lambda: self.b.picture_ready(), 60)
        # The page's picture is fbshot's picture of the same buffer, turned.
        for _ in range(20):
            shot = os.path.join(self.work, "shot.png")
            subprocess.run([os.path.join(BIN, "fbshot"), os.path.join(root, "dev", "fb0"), shot], check=True)
            status, page_png = self.get(url + "screen.png")
            self.assertEqual(200, status)
            with open(shot, "rb") as fh:
                sw, sh, sch, srows = read_png(fh.read())
            pw, ph, _, prows = read_png(page_png)
            self.assertEqual((W, H, sh, sw), (sw, sh, pw, ph))
            turned = [bytes(b for y in range(H) for b in srows[y][3 * (W - 1 - v):3 * (W - v)]) for v in range(W)]
            if turned == prows:
                break
            time.sleep(0.2)  # the program was drawing between the two reads
        else:
            self.fail("the page's picture never matched fbshot's")
        # The controller's slots and the program's documents to the logger.
        wait_for("the controller's slots", lambda: self.b.js(
            "return document.querySelectorAll('#slots tbody tr').length;") == 4)
        wait_for("the program's documents", lambda: int(self.b.js(
            "return document.getElementById('dlogstatus').dataset.count || '0';")) >= 1, 60)
        self.assertIn("connected", self.b.text("dlogstatus"))

    def test_run_console_hides_the_polls_and_outlives_ui(self):
        url, root = self.start_run()
        run = self.procs[-1]
        log = os.path.join(self.work, "run.log")
        def console():
            with open(log) as fh:
                return fh.read()
        frames = console().split("Frame log:", 1)[1].split()[0]
        polls = re.compile(r"^\[ *\d+\.\d{3}\] rx cmd=02 seq=[0-9A-F]{2} len=0:", re.M)
        # The machine stands idle once the start-up is through: the frame
        # log fills with status polls, the console shows none of them but
        # the other frames.
        wait_for("the controller's start-up", lambda: "Information read" in console(), 60)
        wait_for("status polls in the frame log", lambda: len(polls.findall(open(frames).read())) >= 20, 60)
        shown = [line.split("[controller] ", 1)[1] for line in console().splitlines()
                 if line.startswith("[controller] ")]
        self.assertEqual([], [line for line in shown if polls.match(line)])
        self.assertTrue(any(" rx cmd=00 " in line for line in shown), shown)
        # Ctrl-C in a terminal: SIGINT to the whole process group.
        os.killpg(run.pid, signal.SIGINT)
        self.assertEqual(0, run.wait(60))
        lines = console().splitlines()
        def at(line):
            self.assertIn(line, lines)
            return lines.index(line)
        shutdown = at("[ui]         UI: Clean shutdown")
        self.assertLess(shutdown, at("[datalogger] disconnected"))
        self.assertLess(shutdown, len(lines) - 1 - lines[::-1].index("[keepalive]  V: stop watching"))
        self.assertEqual("Controller frame log: " + frames, lines[-1])
        self.assertTrue(os.path.isfile(frames))

    def test_pour_from_the_page(self):
        url, root = self.start_run()
        self.b = browser(self.work)
        self.b.d.get(url)
        wait_for("the picture", lambda: self.b.picture_ready(), 60)
        self.b.click_at(*BRAND_AT)
        time.sleep(0.5)
        _, before = self.get(url + "screen.png")
        self.b.click_at(*SIZE_AT)
        # The simulated controller takes the dispense on slot 0 (busy, or
        # already done with the command it was given) ...
        wait_for("the dispense on slot 0", lambda: self.b.js(
            "const r = document.querySelector('#slots tr[data-slot=\"0\"]');"
            "return r && (r.dataset.busy === '1' || r.dataset.cmd !== '0');"), 30)
        # ... and the screen shows the pouring state: the chosen size stays
        # lit white while the other sizes dim (with only the brand chosen,
        # every size is lit).
        def pouring(data):
            _, _, ch, rows = read_png(data)
            def lit(u, v):
                return min(rows[v][u * ch:u * ch + 3]) >= 250
            return lit(*SIZE_AT) and not lit(*OTHER_SIZE_AT)
        self.assertFalse(pouring(before))
        wait_for("the pouring screen", lambda: pouring(self.get(url + "screen.png")[1]), 30)


def main():
    global BIN
    if len(sys.argv) != 3:
        print("usage: webpanel_test.py BIN_DIR TEST_NAME", file=sys.stderr)
        return 2
    BIN = os.path.realpath(sys.argv[1])
    suite = unittest.defaultTestLoader.loadTestsFromName(sys.argv[2], sys.modules[__name__])
    result = unittest.TextTestRunner(verbosity=2).run(suite)
    if not result.wasSuccessful():
        return 1
    if result.skipped and result.testsRun == len(result.skipped):
        for _, reason in result.skipped:
            print("SKIPPED: %s" % reason)
        return 77
    return 0


if __name__ == "__main__":
    sys.exit(main())
