#!/bin/sh
# Draws the custom graphics of the sample machine's customer screen (our own
# flat artwork) into usr/quorlo/custom next to its ui.xml:
#   sim/machine/customart.sh
# frame.png  the brand button's touch area: an opaque rounded square, so a
#            press anywhere on the button counts
# ring.png   the selection ring laid over a chosen brand button (open centre)
# pillring.png the same ring for a chosen water choice, round-ended around it
# glow.png   the soft halo under a button while it pours
# soldout.png the sold-out badge: a red disc with a white bar
# dot.png    the small mark of the flavour buttons
# size1.png to size4.png, pourmark.png, cancelmark.png: the size bar
# Stored as the customer sees them (pngfile.py); every shape is symmetric
# under a quarter turn anyway.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$here/usr/quorlo/custom"
PYTHONDONTWRITEBYTECODE=1 PYTHONPATH="$here" python3 - "$here/usr/quorlo/custom" <<'PY'
import math, sys
from pngfile import write_png
out = sys.argv[1]

def write(name, w, shade, h=None):  # w x h (square unless h is given)
    h = h or w
    rows = b''
    for y in range(h):
        row = bytearray(b'\0')
        for x in range(w):
            row += bytes(shade(x + 0.5 - w / 2, y + 0.5 - h / 2))
        rows += row
    write_png('%s/%s' % (out, name), w, h, rows)

def cover(d):  # one pixel of soft edge; d < 0 inside
    return max(0.0, min(1.0, 0.5 - d))

def rgba(rgb, a):
    return (rgb >> 16 & 255, rgb >> 8 & 255, rgb & 255, int(255 * a + 0.5))

def roundsq(x, y, half, r):
    qx, qy = abs(x) - half + r, abs(y) - half + r
    return math.hypot(max(qx, 0), max(qy, 0)) + min(max(qx, qy), 0) - r

write('frame.png', 176, lambda x, y: rgba(0xffffff, cover(roundsq(x, y, 86, 22))))
write('ring.png', 176, lambda x, y: rgba(0xffd21f, cover(abs(roundsq(x, y, 82, 20)) - 4)))
def pill(x, y, hw, hh):  # a rounded bar hw x hh half-sizes with round ends
    qx, qy = abs(x) - hw + hh, abs(y)
    return math.hypot(max(qx, 0), qy) - hh if qx > 0 else qy - hh
# Around the 110 x 44 choice: a band 4 wide just outside its edge.
write('pillring.png', 124, lambda x, y: rgba(0xffd21f, cover(abs(pill(x, y, 57, 24)) - 2)), 56)
write('glow.png', 200, lambda x, y: rgba(0x7fd8ff, max(0.0, 1 - math.hypot(x, y) / 100) ** 2))
def badge(x, y):
    d = math.hypot(x, y) - 22
    bar = roundsq(x, y * 4, 14, 2) if abs(y) < 4 else 1
    if bar < 0 and d < 0:
        return rgba(0xffffff, 1)
    return rgba(0xd62020, cover(d))
write('soldout.png', 48, badge)
write('dot.png', 24, lambda x, y: rgba(0xffffff, cover(math.hypot(x, y) - 8)))
# The size bar: one disc per portion size, growing with it, on a ring; the
# pour mark a solid disc; the cancel mark a cross. Each mark is at most 72
# across, so that grown by 1.15 on the chosen plate it stays inside the
# plate's 96 and above its letter.
for n in range(1, 5):
    r = 10 + 5.5 * n
    write('size%d.png' % n, 96, lambda x, y, r=r: rgba(0xffffff, max(cover(math.hypot(x, y) - r),
                                                                    cover(abs(math.hypot(x, y) - 34) - 2))))
write('pourmark.png', 96, lambda x, y: rgba(0x2ecc71, cover(math.hypot(x, y) - 36)))
def cross(x, y):
    d = min(abs(x - y), abs(x + y)) / math.sqrt(2) - 5
    return rgba(0xe74c3c, cover(max(d, math.hypot(x, y) - 32)))
write('cancelmark.png', 96, cross)
PY
