#!/bin/sh
# Draws the menu images of the sample machine's customer screen (our own flat
# artwork) into usr/quorlo/images/Default, the folder of the first language,
# which the loader falls back to for every language without its own, and
# links images/en to it: the machine runs in English, the loader looks in
# the language's folder first, and English uses the same pictures.
#   sim/machine/menuimages.sh
# Each name comes in a normal version, an active version NAME_a (brighter
# ground, white edge) and, where the screen shows one, a sold-out version
# NAME_o (grey, crossed by a red bar):
# size_s, size_m, size_l, size_x  the portion sizes, a tall plate with the
#            letter S, M, L or X below the size mark the screen lays on it
# size_p, size_c, size_pc  the crew's pour, cancel and pour-or-cancel plates
#            (letters P, C and PC), pour the self-serve pour plate (an arrow)
# soda, water  the soda and plain water buttons (bubbles, a drop)
# ncarbsel, midcarbsel, carbsel  the water choices: a drop with no, a few or
#            many bubbles
# noflavor   the no-flavour button: a struck-through ring
# nutswitch  the nutrition button (normal and active): an "i"
# cursor     the keyboard cursor's mark, a small yellow dot
# Every button is opaque inside its outline: presses are tested on the
# picture. The loader turns a PNG a quarter clockwise and the portrait panel
# turns the screen back, so the files are stored as the customer sees them.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$here/usr/quorlo/images/Default"
ln -sfn Default "$here/usr/quorlo/images/en"
PYTHONDONTWRITEBYTECODE=1 PYTHONPATH="$here" python3 - "$here/usr/quorlo/images/Default" <<'PY'
import math, sys
from pngfile import write_png
out = sys.argv[1]

def write(name, w, h, layers):
    # layers: (signed distance (x, y) -> d, 0xRRGGBB), bottom first; x and y
    # are pixel centres measured from the picture's centre.
    rows = b''
    for py in range(h):
        row = bytearray(b'\0')
        for px in range(w):
            x, y = px + 0.5 - w / 2, py + 0.5 - h / 2
            r = g = b = a = 0.0
            for f, rgb in layers:
                c = max(0.0, min(1.0, 0.5 - f(x, y)))
                if c <= 0:
                    continue
                oa = c + a * (1 - c)
                for k, v in enumerate((rgb >> 16 & 255, rgb >> 8 & 255, rgb & 255)):
                    d = (r, g, b)[k]
                    n = (v * c + d * a * (1 - c)) / oa
                    if k == 0: r = n
                    elif k == 1: g = n
                    else: b = n
                a = oa
            row += bytes((int(r + 0.5), int(g + 0.5), int(b + 0.5), int(255 * a + 0.5)))
        rows += row
    write_png('%s/%s.png' % (out, name), w, h, rows)

# Signed distances, negative inside.
def rrect(hw, hh, r, cx=0.0, cy=0.0):
    def f(x, y):
        qx, qy = abs(x - cx) - hw + r, abs(y - cy) - hh + r
        return math.hypot(max(qx, 0), max(qy, 0)) + min(max(qx, qy), 0) - r
    return f

def disc(r, cx=0.0, cy=0.0):
    return lambda x, y: math.hypot(x - cx, y - cy) - r

def ring(r, wd, cx=0.0, cy=0.0):
    return lambda x, y: abs(math.hypot(x - cx, y - cy) - r) - wd / 2

def edge(f, wd):  # a band of width wd just inside the outline of f
    return lambda x, y: abs(f(x, y) + wd / 2) - wd / 2

def seg(ax, ay, bx, by, wd):
    def f(x, y):
        vx, vy = bx - ax, by - ay
        t = ((x - ax) * vx + (y - ay) * vy) / (vx * vx + vy * vy)
        t = max(0.0, min(1.0, t))
        return math.hypot(x - ax - t * vx, y - ay - t * vy) - wd / 2
    return f

def union(*fs):
    return lambda x, y: min(f(x, y) for f in fs)

def cut(f, g):  # f without g
    return lambda x, y: max(f(x, y), -g(x, y))

def drop(s, cx=0.0, cy=0.0):
    # A water drop s high: a disc with a point on top.
    r = s * 0.32
    oy = cy + s / 2 - r
    tip = cy - s / 2
    h = oy - tip
    k = r / math.sqrt(h * h - r * r)
    yt = oy - r * r / h  # where the sides of the point touch the disc
    def f(x, y):
        d = math.hypot(x - cx, y - oy) - r
        side = (abs(x - cx) - k * (y - tip)) / math.sqrt(1 + k * k)
        return min(d, max(side, tip - y, y - yt))
    return f

# Letters drawn with strokes in a box wd x ht around (cx, cy), in units of
# the box: (0, 0) top left, (1, 1) bottom right.
LETTERS = {
    'S': ((1, 0, 0, 0), (0, 0, 0, .5), (0, .5, 1, .5), (1, .5, 1, 1), (1, 1, 0, 1)),
    'M': ((0, 1, 0, 0), (0, 0, .5, .6), (.5, .6, 1, 0), (1, 0, 1, 1)),
    'L': ((0, 0, 0, 1), (0, 1, 1, 1)),
    'X': ((0, 0, 1, 1), (1, 0, 0, 1)),
    'P': ((0, 1, 0, 0), (0, 0, 1, 0), (1, 0, 1, .5), (1, .5, 0, .5)),
    'C': ((1, 0, 0, 0), (0, 0, 0, 1), (0, 1, 1, 1)),
}

def text(s, cx, cy, wd=13, ht=18, st=3.5, gap=7):
    total = len(s) * wd + (len(s) - 1) * gap
    x0 = cx - total / 2
    strokes = []
    for i, ch in enumerate(s):
        lx = x0 + i * (wd + gap)
        for ax, ay, bx, by in LETTERS[ch]:
            strokes.append(seg(lx + ax * wd, cy - ht / 2 + ay * ht, lx + bx * wd, cy - ht / 2 + by * ht, st))
    return union(*strokes)

WHITE, SLATE, BLUE, GREY, DIMGREY, RED = 0xffffff, 0x2c3e50, 0x2e86c1, 0x4d5656, 0x8c9494, 0xc0392b

def looks(name, w, h, outline, mark, ground, bright, sold=True):
    # Writes NAME, NAME_a and (when sold) NAME_o from one outline and mark.
    write(name, w, h, [(outline, ground), (mark, 0xecf0f1)])
    write(name + '_a', w, h, [(outline, bright), (edge(outline, 4), WHITE), (mark, WHITE)])
    if sold:
        hw, hh = w / 2 - 10, h / 2 - 10
        bar = seg(-hw, hh, hw, -hh, 7)
        write(name + '_o', w, h, [(outline, GREY), (mark, DIMGREY), (lambda x, y: max(bar(x, y), outline(x, y)), RED)])

# The size bar: plates 96 x 148 with the size mark of the screen in the
# upper square and the letter in the band below it.
PW, PH = 96, 148
plate = rrect(PW / 2, PH / 2, 16)
for n, letters in (('size_s', 'S'), ('size_m', 'M'), ('size_l', 'L'), ('size_x', 'X'), ('size_p', 'P'),
                   ('size_c', 'C'), ('size_pc', 'PC')):
    looks(n, PW, PH, plate, text(letters, 0, PH / 2 - 17, ht=16), SLATE, BLUE)
arrow = union(seg(0, PH / 2 - 26, 0, PH / 2 - 10, 4),
              seg(-7, PH / 2 - 17, 0, PH / 2 - 10, 4), seg(7, PH / 2 - 17, 0, PH / 2 - 10, 4))
looks('pour', PW, PH, plate, arrow, 0x1e5631, 0x27ae60)

# The soda and plain water buttons, small enough to leave the ground
# between them and the brands free.
WW, WH = 88, 88
wplate = rrect(WW / 2, WH / 2, 16)
looks('water', WW, WH, wplate, drop(50), 0x1f618d, 0x3498db)
looks('soda', WW, WH, wplate, union(ring(13, 4.5, -12, 10), ring(9, 4, 15, -4), ring(6, 3.5, -6, -20),
                                    ring(4.5, 3, 18, 22)), 0x21618c, 0x5dade2)

# The water choices: pills with a drop and 0, 2 or 4 bubbles.
CW, CH = 100, 40
pill = rrect(CW / 2, CH / 2, CH / 2)
bubbles = [ring(4.5, 3, 14, 7), ring(4.5, 3, 26, -7), ring(3.5, 2.5, 34, 8), ring(3.5, 2.5, 8, -9)]
for n, k in (('ncarbsel', 0), ('midcarbsel', 2), ('carbsel', 4)):
    mark = union(drop(26, -10 if k else 0, 0), *bubbles[:k]) if k else drop(26)
    looks(n, CW, CH, pill, mark, 0x1f618d, 0x3498db)

# No flavour: a ring struck through on a rounded square.
NS = 160
nplate = rrect(NS / 2, NS / 2, 28)
nosign = union(ring(44, 12), seg(-31, 31, 31, -31, 12))
looks('noflavor', NS, NS, nplate, nosign, 0x5d6d7e, 0x85929e)

# The nutrition button: an "i" on green, small enough for the corner the
# screen gives it.
IS = 56
iplate = rrect(IS / 2, IS / 2, 12)
looks('nutswitch', IS, IS, iplate, union(disc(4, 0, -13), rrect(3.5, 11, 2, 0, 6)), 0x1e8449, 0x2ecc71, sold=False)

# The keyboard cursor's mark: a yellow dot with a dark rim, the same from
# every side.
write('cursor', 40, 40, [(disc(16), 0x1c2833), (disc(12), 0xffd21f)])
PY
